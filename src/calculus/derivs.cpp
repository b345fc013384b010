// Derivative definitions (the table entries of the "the derivative of X
// wrt T is XD" command), the derivative index, and differentiation of a sum with the product rule
// and the chain rule over chains of up to five declared derivatives.
#include <algorithm>
#include <string>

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

}  // namespace

void deriv(State& S, int v, int x, int r) {
  const int first = S.nt + 1;
  if (S.isb[v] < 1 || S.ise[v] > S.nt) bomb(S, 3, tag::deriv2);
  const int tb = S.isb[v], te = S.ise[v];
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
