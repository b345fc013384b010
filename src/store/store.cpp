// Term and factor store: deleting and moving terms inside a range, copying
// term ranges to the top, copying a sum, a count as a sum and the
// compaction that brings the store back to its packed layout.
#include <algorithm>
#include <cstring>
#include <vector>

#include "coef/coef.h"
#include "driver/driver.h"
#include "store/internal.h"
#include "store/store.h"

namespace zyp {

namespace {

// Puts the constant factor (variable 2, exponent 0) into slot k.
inline void constant_factor(State& S, int k) {
  S.ivar[k] = 2;
  S.iexp[k] = 0;
}

inline void copy_term(State& S, int from, int to) {
  S.cf[to] = S.cf[from];
  S.itb[to] = S.itb[from];
  S.ite[to] = S.ite[from];
}

// ---- packing a large sum on threads (term_pieces). A large sum is
// counted in pieces first; when its kept terms and slots fit the
// scratch store, each piece copies its terms to the places the counts
// give it, and back, so that the scratch store and the store end as the
// loops below leave them. When they do not fit, the loops run and end the
// run where they always did.

// Factor slots term i keeps: its factors with an exponent, else the
// constant factor.
int kept_slots(const State& S, int i) {
  int k = 0;
  for (int s = S.itb[i]; s <= S.ite[i]; ++s) k += S.iexp[s] != 0 ? 1 : 0;
  return k == 0 ? 1 : k;
}

// Term i's kept factors to the scratch store after slot k; returns the
// last slot written. A slot past NTOTT ends the run with "NTOTT" before it
// is written. While the whole term fits, its slots are copied without a
// check up to the first zero power (a product's terms have none).
inline int factors_to_scratch(State& S, int i, int k) {
  const int kb = S.itb[i], ke = S.ite[i];
  const int* va = S.ivar.data();
  const int* ex = S.iexp.data();
  const int k0 = k;
  int s = kb;
  if (ke - kb < S.NTOTT - k) {
    int* vt = S.ivart.data();
    int* et = S.iexpt.data();
    for (; s <= ke; ++s) {
      const int e = ex[s];
      if (e == 0) break;
      ++k;
      vt[k] = va[s];
      et[k] = e;
    }
    if (s > ke && k > k0) return k;
  }
  for (; s <= ke; ++s) {
    if (ex[s] == 0) continue;
    if (k + 1 > S.NTOTT) bomb(S, 4, tag::NTOTT);
    ++k;
    S.ivart[k] = va[s];
    S.iexpt[k] = ex[s];
  }
  if (k == k0) {
    if (k + 1 > S.NTOTT) bomb(S, 4, tag::NTOTT);
    ++k;
    S.ivart[k] = 2;
    S.iexpt[k] = 0;
  }
  return k;
}

// Scratch terms f..e - 1 back to the store after term T0 and slot F0. The
// scratch slots lie back to back in term order, so the slots go in one
// copy and each term's slot range is its scratch range moved by F0.
void scratch_to_store(State& S, int f, int e, int T0, int F0) {
  if (e <= f) return;
  CoefTable& cf = S.cf;
  int* itb = S.itb.data() + T0;
  int* ite = S.ite.data() + T0;
  const Coef* ct = S.cft.data();
  const int* tb = S.itbt.data();
  const int* te = S.itet.data();
  for (int t = f; t < e; ++t) {
    cf[static_cast<size_t>(T0 + t)] = ct[t];
    itb[t] = F0 + tb[t];
    ite[t] = F0 + te[t];
  }
  const int kb = tb[f], ke = te[e - 1];
  int* va = S.ivar.data() + F0;
  int* ex = S.iexp.data() + F0;
  if (ke - kb < 32) {  // a few slots: no call
    for (int k = kb; k <= ke; ++k) {
      va[k] = S.ivart[static_cast<size_t>(k)];
      ex[k] = S.iexpt[static_cast<size_t>(k)];
    }
    return;
  }
  const size_t len = static_cast<size_t>(ke - kb + 1);
  std::memcpy(va + kb, &S.ivart[static_cast<size_t>(kb)], len * sizeof(int));
  std::memcpy(ex + kb, &S.iexpt[static_cast<size_t>(kb)], len * sizeof(int));
}

// The sum of v into the scratch store (ntt terms, nf slots), or false
// when the loops below are to do it.
bool to_scratch_on_threads(State& S, int v, int& ntt, int& nf) {
  const int b = S.isb[v];
  if (b < 1 || S.ise[v] < b) return false;
  const size_t n = static_cast<size_t>(S.ise[v] - b + 1);
  const size_t np = term_pieces(S, n);
  if (np == 0) return false;
  std::vector<long long> terms(np + 1, 0), slots(np + 1, 0);
  run_term_pieces(S, b, n, np, [&](size_t p, int f, int e) {
    long long t = 0, k = 0;
    for (int i = f; i < e; ++i) {
      if (coef_zero_pack(S.cf[i])) continue;
      ++t;
      k += kept_slots(S, i);
    }
    terms[p + 1] = t;
    slots[p + 1] = k;
  });
  for (size_t p = 0; p < np; ++p) {
    terms[p + 1] += terms[p];
    slots[p + 1] += slots[p];
  }
  if (terms[np] > S.NTERMT || slots[np] > S.NTOTT) return false;
  // Every slot fits: factors_to_scratch never ends the run here.
  run_term_pieces(S, b, n, np, [&](size_t p, int f, int e) {
    int t = static_cast<int>(terms[p]);
    int k = static_cast<int>(slots[p]);
    for (int i = f; i < e; ++i) {
      if (coef_zero_pack(S.cf[i])) continue;
      ++t;
      S.cft[t] = S.cf[i];
      S.itbt[t] = k + 1;
      k = factors_to_scratch(S, i, k);
      S.itet[t] = k;
    }
  });
  ntt = static_cast<int>(terms[np]);
  nf = static_cast<int>(slots[np]);
  return true;
}

// The ntt terms of the scratch store back to the store after term T and
// slot F (both moved past them), in pieces on threads for a large sum.
void from_scratch(State& S, int ntt, int& T, int& F) {
  const size_t np = term_pieces(S, static_cast<size_t>(ntt));
  if (np == 0) {
    scratch_to_store(S, 1, ntt + 1, T, F);
  } else {
    run_term_pieces(S, 1, static_cast<size_t>(ntt), np,
                    [&](size_t, int f, int e) { scratch_to_store(S, f, e, T, F); });
  }
  T += ntt;
  F += S.itet[ntt];
}

}  // namespace

// Removes term j from the range ending at n by shifting the terms after it
// down; the factor slots of the removed term stay where they are.
void deltrm(State& S, int j, int& n) {
  for (int k = j; k < n; ++k) copy_term(S, k + 1, k);
  n -= 1;
}

// Moves term a to index b, shifting the terms between by one place.
void movtrm(State& S, int a, int b) {
  if (a == b) return;
  const Coef c = S.cf[a];
  const int tb = S.itb[a], te = S.ite[a];
  if (b > a) {
    for (int k = a; k < b; ++k) copy_term(S, k + 1, k);
  } else {
    for (int k = a; k > b; --k) copy_term(S, k - 1, k);
  }
  S.cf[b] = c;
  S.itb[b] = tb;
  S.ite[b] = te;
}

// Appends copies of terms i1..i2 at the top, each coefficient scaled by f.
// A term whose power of the truncation variable exceeds maxe is skipped.
void copyt(State& S, int i1, int i2, Coef f) {
  if (i2 < i1) return;
  if (i1 < 1 || i2 > S.nt) bomb(S, 3, tag::copyt2);
  for (int i = i1; i <= i2; ++i) {
    const int k = S.itb[i];
    if (S.ivar[k] == 2 && S.iexp[k] > S.maxe) continue;
    const int top = S.itetop;
    newtrm(S);
    S.cf[S.nt] = coef_scale(S, S.cf[i], f);
    S.itb[S.nt] = top + 1;
    int last = top;
    for (int s = S.itb[i]; s <= S.ite[i]; ++s) {
      ++last;
      slotcheck(S, last);
      S.ivar[last] = S.ivar[s];
      S.iexp[last] = S.iexp[s];
    }
    settop(S, last);
  }
}

void cpysum(State& S, int src, int dst) {
  const int first = S.nt + 1;
  copyt(S, S.isb[src], S.ise[src], coef_one());
  defsum(S, dst, first, S.nt);
}

// V receives the whole number c as a one-term sum: in the place of its
// sum when it has one (the rest of it is dropped), else at the top.
void set_count(State& S, int V, int c) {
  if (S.isb[V] != 0) {
    const int t = S.isb[V];
    const int k = S.itb[t];
    const bool longer = S.ise[V] > t || S.ite[t] > k;
    constant_factor(S, k);
    S.ite[t] = k;
    S.ise[V] = t;
    S.cf[t] = coef_int(c);
    if (longer && S.ios[V] < S.minios) S.minios = S.ios[V];
    pack(S);
  } else {
    const int k = S.itetop + 1;
    newtrm(S);
    S.itb[S.nt] = k;
    settop(S, k);
    S.cf[S.nt] = coef_int(c);
    constant_factor(S, k);
    defsum(S, V, S.nt, S.nt);
  }
}

namespace {

// Puts the zero term right after term T and slot F as the sum of v.
inline void zero_sum(State& S, int v, int& T, int& F) {
  ++T;
  ++F;
  S.isb[v] = S.ise[v] = T;
  S.cf[T] = coef_zero();
  S.itb[T] = S.ite[T] = F;
  constant_factor(S, F);
}

// Packs the sum of v right after term T and slot F through the scratch
// store: zero terms and zero powers dropped, a term left without factors
// given the constant factor, an empty sum made the zero term.
void pack_sum(State& S, int v, int& T, int& F) {
  int ntt = 0, nf = 0;
  if (!to_scratch_on_threads(S, v, ntt, nf)) {
    // A product lays its slots out in the order it made its terms, not in
    // term order: the slots of a term some way ahead are fetched early.
    constexpr int kAhead = 96;
    const int b = S.isb[v], e = S.ise[v];
    for (int i = b; i <= e; ++i) {
      if (i + kAhead <= e) {
        const int ka = S.itb[i + kAhead];
        __builtin_prefetch(&S.ivar[static_cast<size_t>(ka)]);
        __builtin_prefetch(&S.iexp[static_cast<size_t>(ka)]);
      }
      if (coef_zero_pack(S.cf[i])) continue;
      ++ntt;
      if (ntt > S.NTERMT) bomb(S, 4, tag::NTERMT);
      S.cft[ntt] = S.cf[i];
      S.itbt[ntt] = nf + 1;
      nf = factors_to_scratch(S, i, nf);
      S.itet[ntt] = nf;
    }
  }
  if (nf == 0) {
    zero_sum(S, v, T, F);
    return;
  }
  S.isb[v] = T + 1;
  from_scratch(S, ntt, T, F);
  S.ise[v] = T;
}

// The same for a sum that packing leaves as it is apart from its place:
// no zero term, no zero power but the lone constant factor, the factor
// slots of its terms back to back in term order. Such a sum is moved as a
// block (nothing at all when it is already in its place); false, with
// nothing written, for any other sum. The scratch store's size limits are
// checked in the order pack_sum checks them, so that a sum too large for
// it ends the run with the same report.
bool pack_clean(State& S, int v, int& T, int& F) {
  const int b = S.isb[v], e = S.ise[v];
  if (b < 1 || e < b) return false;
  CoefTable& cf = S.cf;
  int* itb = S.itb.data();
  int* ite = S.ite.data();
  int* ivar = S.ivar.data();
  int* iexp = S.iexp.data();
  const int s0 = itb[b];
  const int slots = static_cast<int>(S.iexp.size());
  // Terms f..l - 1: each one's slots right after the last one's.
  auto clean = [&](int f, int l) {
    int next = f == b ? s0 : ite[f - 1] + 1;
    for (int i = f; i < l; ++i) {
      const int kb = itb[i], ke = ite[i];
      if (kb != next || ke < kb || ke >= slots || coef_zero_pack(cf[i])) return false;
      // Every zero power must be a lone constant factor.
      if (ke == kb) {
        if (iexp[kb] == 0 && ivar[kb] != 2) return false;
      } else {
        for (int k = kb; k <= ke; ++k)
          if (iexp[k] == 0) return false;
      }
      next = ke + 1;
    }
    return true;
  };
  // A large sum is checked in pieces on the threads.
  const size_t terms = static_cast<size_t>(e - b + 1), np = term_pieces(S, terms);
  if (np == 0) {
    if (!clean(b, e + 1)) return false;
  } else {
    std::vector<char> good(np, 0);
    run_term_pieces(S, b, terms, np, [&](size_t p, int f, int l) { good[p] = clean(f, l) ? 1 : 0; });
    for (const char g : good)
      if (g == 0) return false;
  }
  const int next = ite[e] + 1;
  // pack_sum counts the terms and slots one by one: the first limit that
  // count passes gives the report.
  const int n = e - b + 1, len = next - s0;
  if (n > S.NTERMT || len > S.NTOTT) {
    for (int i = b, ntt = 1; i <= e; ++i, ++ntt) {
      if (ntt > S.NTERMT) bomb(S, 4, tag::NTERMT);
      if (ite[i] - s0 + 1 > S.NTOTT) bomb(S, 4, tag::NTOTT);
    }
  }
  // The rebuild would leave the sum's values in the scratch store, where
  // the next collection keeps its large ones (and drops those held before).
  if (np == 0) {
    coef_scratch_holds(S, 1, b, n);
  } else {
    run_term_pieces(S, b, terms, np,
                    [&](size_t, int f, int l) { coef_scratch_holds(S, f - b + 1, f, l - f); });
  }
  const int dt = T + 1 - b, df = F + 1 - s0;
  if (dt != 0 || df != 0) {
    auto move = [&](int i) {
      cf[i + dt] = cf[i];
      itb[i + dt] = itb[i] + df;
      ite[i + dt] = ite[i] + df;
    };
    if (dt <= 0) {
      for (int i = b; i <= e; ++i) move(i);
    } else {
      for (int i = e; i >= b; --i) move(i);
    }
    if (df != 0) {
      std::memmove(&ivar[F + 1], &ivar[s0], sizeof(int) * static_cast<size_t>(len));
      std::memmove(&iexp[F + 1], &iexp[s0], sizeof(int) * static_cast<size_t>(len));
    }
  }
  S.isb[v] = T + 1;
  S.ise[v] = T + n;
  T += n;
  F += len;
  return true;
}

}  // namespace

// Compaction from order position minios upwards: each sum is rebuilt in
// the scratch store without zero terms and zero powers, then copied back
// right after the packed end of the sums below it. A sum with nothing to
// drop is moved as a block instead (the same store, fast paths only).
void pack(State& S) {
  const int m = S.minios;
  if (S.ns < m) {
    const int v = S.iosi[S.ns];
    S.nt = S.ise[v];
    S.itetop = S.ite[S.nt];
    S.minios = S.ns + 1;
    return;
  }
  if (m <= 0) bomb(S, 3, tag::pack4);
  int T = 0, F = 0;
  if (m > 1) {
    T = S.ise[S.iosi[m - 1]];
    F = S.ite[T];
  }
  const bool fast = S.fast_paths;
  const int ns = S.ns;
  for (int j = m; j <= ns; ++j) {
    const int v = S.iosi[j];
    if (v <= 0) bomb(S, 3, tag::pack6);
    if (fast) {
      // A one-term sum whose term is zero (a work sum left empty) becomes
      // the zero term: the rebuild keeps nothing of it in the scratch store.
      const int b = S.isb[v];
      if (b == S.ise[v] && coef_zero_pack(S.cf[b])) {
        zero_sum(S, v, T, F);
        continue;
      }
      if (pack_clean(S, v, T, F)) continue;
    }
    pack_sum(S, v, T, F);
  }
  S.nt = T;
  S.itetop = F;
  S.minios = S.ns + 1;
}

bool packed_to_tops(const State& S) {
  if (S.minios <= S.ns) return false;
  const int T = S.ns >= 1 ? S.ise[S.iosi[S.ns]] : 0;
  const int F = T >= 1 ? S.ite[T] : 0;
  return S.nt == T && S.itetop == F;
}

}  // namespace zyp
