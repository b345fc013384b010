// Derivative definitions (the table entries of the "the derivative of X
// wrt T is XD" command), the derivative index, and differentiation of a sum with the product rule
// and the chain rule over chains of up to five declared derivatives.
#include <algorithm>
#include <string>
#include <vector>

#include "calculus/calculus.h"
#include "calculus/internal.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"

namespace zyp {

namespace {

// Name of variable v as stored (its own length, at most one slot).
std::string vname(const State& S, int v) {
  int n = std::clamp(S.lpv[v], 0, NAMEL);
  return std::string(S.pv[v], static_cast<size_t>(n));
}

}  // namespace

// ------------------------------------------------------------ defder

void defder(State& S, int i, int j, int k, bool zero) {
  S.newder = 1;
  int at = 0;
  for (int e = 1; e <= S.nd; ++e)
    if (S.ider[1][e] == i && S.ider[2][e] == j) {
      at = e;
      break;
    }

  if (at == 0) {
    if (zero) return;
    S.nd += 1;
    if (S.nd > S.NDER) bomb(S, 4, tag::NDER);
    S.ider[1][S.nd] = i;
    S.ider[2][S.nd] = j;
    S.ider[3][S.nd] = k;
    return;
  }

  if (S.np >= 2)
    wline(S, std::string(cfg::kLead) +
                 "REDEFINITION: previously the  derivative was = " +
                 vname(S, S.ider[3][at]));
  if (!zero) {
    S.ider[3][at] = k;
    return;
  }
  // A zero derivative removes the entry; the later ones move down.
  for (int e = at; e < S.nd; ++e)
    for (int r = 1; r <= 3; ++r) S.ider[r][e] = S.ider[r][e + 1];
  S.nd -= 1;
}

// ------------------------------------------------------------ setind

void setind(State& S) {
  S.newder = 0;
  // Only variables made so far can have entries (their count never falls),
  // so the table is cleared only as far as it is used.
  const int used = S.nv < S.NVAR ? S.nv : S.NVAR;
  for (int s = 1; s <= NDIND; ++s)
    for (int v = 0; v <= used; ++v) S.idind[s][v] = 0;
  for (int k = 1; k <= S.nd; ++k) {
    int v = S.ider[1][k];
    int s = 1;
    while (s <= NDIND && S.idind[s][v] != 0) ++s;
    if (s > NDIND) bomb(S, 4, tag::NDIND);
    S.idind[s][v] = k;
  }
}

// ------------------------------------------------------------ adddv

void adddv(State& S, int k) {
  S.itw += 1;
  settop(S, S.itw);
  S.ivar[S.itw] = S.ider[3][k];
  S.iexp[S.itw] = 1;
}

// ------------------------------------------------------------ deriv

namespace {

// Appends the factor (v, e) to the term under construction.
void putf(State& S, int v, int e) {
  S.itw += 1;
  slotcheck(S, S.itw);
  S.ivar[S.itw] = v;
  S.iexp[S.itw] = e;
}

// Opens the term that differentiates factor slot f of term t: coefficient
// c(t)·e, the factors of t with f lowered to e-1 (left out when `drop`).
void open_term(State& S, int t, int f, bool drop) {
  const int e = S.iexp[f];
  newtrm(S);
  S.cf[S.nt] = coef_mul(S, S.cf[t], coef_int(e));
  S.itb[S.nt] = S.itetop + 1;
  S.itw = S.itetop;
  for (int g = S.itb[t]; g <= S.ite[t]; ++g) {
    if (g != f) putf(S, S.ivar[g], S.iexp[g]);
    else if (!drop) putf(S, S.ivar[g], expo16(S, static_cast<long long>(e) - 1));
  }
}

// One term per chain d1..dd from the variable of slot f down to x.
void emit_chain(State& S, int t, int f, const int* ks, int d) {
  open_term(S, t, f, S.iexp[f] == 1);
  for (int j = 0; j < d; ++j) adddv(S, ks[j]);
}

[[noreturn]] void too_long(State& S, const int* ws) {
  std::string l = std::string(cfg::kLead) + "chain too long: ";
  for (int j = 0; j < 6; ++j) {
    if (j > 0) l += ' ';
    l += vname(S, ws[j]);
  }
  wline(S, l);
  bomb(S, 3, tag::deriv4);
}

// The chains from the variable of slot f to x, depth first in the order
// of the index columns; a fifth link that misses x ends the run.
void chains(State& S, int t, int f, int x) {
  int ks[5];
  int ws[6];
  ws[0] = S.ivar[f];
  for (int s1 = 1; s1 <= NDIND; ++s1) {
    if ((ks[0] = S.idind[s1][ws[0]]) == 0) break;
    ws[1] = S.ider[2][ks[0]];
    if (ws[1] == x) { emit_chain(S, t, f, ks, 1); continue; }
    for (int s2 = 1; s2 <= NDIND; ++s2) {
      if ((ks[1] = S.idind[s2][ws[1]]) == 0) break;
      ws[2] = S.ider[2][ks[1]];
      if (ws[2] == x) { emit_chain(S, t, f, ks, 2); continue; }
      for (int s3 = 1; s3 <= NDIND; ++s3) {
        if ((ks[2] = S.idind[s3][ws[2]]) == 0) break;
        ws[3] = S.ider[2][ks[2]];
        if (ws[3] == x) { emit_chain(S, t, f, ks, 3); continue; }
        for (int s4 = 1; s4 <= NDIND; ++s4) {
          if ((ks[3] = S.idind[s4][ws[3]]) == 0) break;
          ws[4] = S.ider[2][ks[3]];
          if (ws[4] == x) { emit_chain(S, t, f, ks, 4); continue; }
          for (int s5 = 1; s5 <= NDIND; ++s5) {
            if ((ks[4] = S.idind[s5][ws[4]]) == 0) break;
            ws[5] = S.ider[2][ks[4]];
            if (ws[5] != x) too_long(S, ws);
            emit_chain(S, t, f, ks, 5);
          }
        }
      }
    }
  }
}

// ---- differentiation of a large sum on threads. With no declared
// derivative (no chains) each term gives one term per factor x, made from
// that term alone, so pieces of the sum can make theirs at once: the
// pieces count their terms and slots, then (when everything fits, so that
// no capacity is reached) take the coefficients on the threads into a
// list of their own, and only when none of those failed (a report, or a
// value for zypbig's pool) write the store at the places the counts give.
// Otherwise the loop below runs and does everything as it always did.

// Terms f..l - 1 of the sum: the terms and slots their derivatives take;
// false when a lowered exponent would leave 16 bits.
bool count_derivs(const State& S, int f, int l, int x, long long& terms, long long& slots) {
  terms = slots = 0;
  for (int t = f; t < l; ++t) {
    const int len = S.ite[t] - S.itb[t] + 1;
    for (int g = S.itb[t]; g <= S.ite[t]; ++g) {
      if (S.ivar[g] != x) continue;
      if (S.iexp[g] - 1 < -32768) return false;
      ++terms;
      slots += len - (S.iexp[g] == 1 && len > 1 ? 1 : 0);
    }
  }
  return true;
}

bool derivs_on_threads(State& S, int tb, int te, int x) {
  const size_t n = static_cast<size_t>(te - tb + 1);
  const size_t np = term_pieces(S, n);
  if (np == 0) return false;
  std::vector<long long> terms(np + 1, 0), slots(np + 1, 0);
  std::vector<char> ok(np, 0);
  run_term_pieces(S, tb, n, np, [&](size_t q, int f, int l) {
    ok[q] = count_derivs(S, f, l, x, terms[q + 1], slots[q + 1]) ? 1 : 0;
  });
  for (size_t q = 0; q < np; ++q) {
    if (ok[q] == 0) return false;
    terms[q + 1] += terms[q];
    slots[q + 1] += slots[q];
  }
  const int nt0 = S.nt, top0 = S.itetop;
  if (terms[np] == 0 || nt0 + terms[np] > S.NTERM || top0 + slots[np] > S.NTOT) return false;
  // The coefficients first, into a list of their own.
  std::vector<Coef> cf(static_cast<size_t>(terms[np]));
  const bool made = coef_pieces(S, tb, n, np, [&](size_t q, int f, int l, const auto& failed) {
    size_t j = static_cast<size_t>(terms[q]);
    for (int t = f; t < l && !failed.load(std::memory_order_relaxed); ++t)
      for (int g = S.itb[t]; g <= S.ite[t]; ++g)
        if (S.ivar[g] == x) cf[j++] = coef_mul(S, S.cf[t], coef_int(S.iexp[g]));
    return true;
  });
  if (!made) return false;
  // Then the terms, each piece at its place, as open_term lays them out.
  run_term_pieces(S, tb, n, np, [&](size_t q, int f, int l) {
    int t1 = nt0 + static_cast<int>(terms[q]);
    int k = top0 + static_cast<int>(slots[q]);
    for (int t = f; t < l; ++t) {
      const int b = S.itb[t], e = S.ite[t];
      for (int g = b; g <= e; ++g) {
        if (S.ivar[g] != x) continue;
        ++t1;
        S.cf[t1] = cf[static_cast<size_t>(t1 - nt0 - 1)];
        S.itb[t1] = k + 1;
        const bool drop = S.iexp[g] == 1 && e > b;
        for (int h = b; h <= e; ++h) {
          if (h == g && drop) continue;
          ++k;
          S.ivar[k] = S.ivar[h];
          S.iexp[k] = h == g ? S.iexp[h] - 1 : S.iexp[h];
        }
        S.ite[t1] = k;
      }
    }
  });
  const int nt = nt0 + static_cast<int>(terms[np]), top = top0 + static_cast<int>(slots[np]);
  settops(S, nt, top);
  S.maxnt = std::max(S.maxnt, nt);
  S.maxite = std::max(S.maxite, top);
  S.itw = top;
  return true;
}

}  // namespace

void deriv(State& S, int v, int x, int r) {
  const int first = S.nt + 1;
  if (S.isb[v] < 1 || S.ise[v] > S.nt) bomb(S, 3, tag::deriv2);
  const int tb = S.isb[v], te = S.ise[v];
  if (S.nd == 0 && derivs_on_threads(S, tb, te, x)) {
    defsum(S, r, first, S.nt);
    order(S, r);
    return;
  }
  for (int t = tb; t <= te; ++t) {
    for (int f = S.itb[t]; f <= S.ite[t]; ++f) {
      if (S.ivar[f] == x) {
        // A lone factor x stays as x^0 so that the term keeps a factor.
        open_term(S, t, f, S.iexp[f] == 1 && S.ite[t] > S.itb[t]);
        settop(S, S.itw);
      } else if (S.nd > 0) {
        chains(S, t, f, x);
      }
    }
  }
  defsum(S, r, first, S.nt);
  order(S, r);
}

}  // namespace zyp
