// Canonical order: factors of a term ascending by variable with repeated
// variables combined, terms of a sum ascending by cmptrm with like terms
// merged.
#include <utility>

#include "coef/coef.h"
#include "driver/driver.h"
#include "store/internal.h"
#include "store/store.h"

namespace zyp {

// +1 when term a comes before term b, -1 when b comes before a, 0 for like
// terms. At the lowest variable where they differ the smaller exponent comes
// first (a missing variable counts as exponent 0); a list that runs out
// first puts its term first.
int cmptrm(const State& S, int a, int b) {
  int p = S.itb[a], q = S.itb[b];
  const int pe = S.ite[a], qe = S.ite[b];
  for (;;) {
    const int vp = S.ivar[p], vq = S.ivar[q];
    if (vp == vq) {
      if (S.iexp[p] > S.iexp[q]) return -1;
      if (S.iexp[p] < S.iexp[q]) return 1;
      ++p;
      ++q;
      if (p > pe) return q > qe ? 0 : 1;
      if (q > qe) return -1;
    } else if (vp < vq) {
      if (S.iexp[p] > 0) return -1;
      if (S.iexp[p] < 0) return 1;
      ++p;
      if (p > pe) return 1;
    } else {
      if (S.iexp[q] > 0) return 1;
      if (S.iexp[q] < 0) return -1;
      ++q;
      if (q > qe) return -1;
    }
  }
}

namespace {

// Removes factor slot k of a term whose last slot is ke.
inline void drop_slot(State& S, int k, int& ke) {
  for (int s = k; s < ke; ++s) {
    S.ivar[s] = S.ivar[s + 1];
    S.iexp[s] = S.iexp[s + 1];
  }
  ke -= 1;
}

// Brings the factor slots k0..ke of one term into canonical form: zero
// exponents removed, variables strictly ascending, repeated variables
// combined. Returns the new last slot; a term left without factors keeps
// slot k0 (with exponent 0).
int sort_factors(State& S, int k0, int ke) {
restart:
  if (k0 == ke) return ke;
  // Zero scan.
  for (int k = k0; k <= ke;) {
    if (S.iexp[k] != 0) {
      ++k;
      continue;
    }
    if (k == ke) {
      ke -= 1;
      if (ke <= k0) return k0;
      break;
    }
    drop_slot(S, k, ke);
  }
  if (ke == k0) return ke;
  // Insertion sort by variable.
  for (int k = k0 + 1; k <= ke;) {
    const int vk = S.ivar[k];
    if (vk > S.ivar[k - 1]) {
      ++k;
      continue;
    }
    if (vk == S.ivar[k - 1]) {
      const int e = expo16(S, static_cast<long long>(S.iexp[k - 1]) + S.iexp[k]);
      S.iexp[k - 1] = e;
      drop_slot(S, k, ke);
      if (e == 0) goto restart;
      continue;
    }
    if (k == k0 + 1) {
      std::swap(S.ivar[k0], S.ivar[k]);
      std::swap(S.iexp[k0], S.iexp[k]);
      ++k;
      continue;
    }
    int j = k - 2;
    for (; j >= k0; --j) {
      if (S.ivar[j] <= vk) break;
    }
    if (j >= k0 && S.ivar[j] == vk) {
      const int e = expo16(S, static_cast<long long>(S.iexp[j]) + S.iexp[k]);
      S.iexp[j] = e;
      drop_slot(S, k, ke);
      if (e == 0) goto restart;
      continue;
    }
    // Insert slot k at j + 1 (k0 when every slot before it is larger).
    const int ek = S.iexp[k];
    for (int s = k; s > j + 1; --s) {
      S.ivar[s] = S.ivar[s - 1];
      S.iexp[s] = S.iexp[s - 1];
    }
    S.ivar[j + 1] = vk;
    S.iexp[j + 1] = ek;
    ++k;
  }
  return ke;
}

}  // namespace

void order(State& S, int v) {
  const int ib = S.isb[v];
  int ie = S.ise[v];
  if (ib > ie || ib == 0) bomb(S, 3, tag::order1);

  // Phase 1: drop zero terms, canonical factors, truncation at maxe.
  for (int i = ib; i <= ie;) {
    if (coef_zero_order(S.cf[i])) {
      deltrm(S, i, ie);
      continue;
    }
    const int k0 = S.itb[i];
    const int ke = sort_factors(S, k0, S.ite[i]);
    if (S.iexp[k0] == 0) S.ivar[k0] = 2;
    S.ite[i] = ke;
    if (S.ivar[k0] == 2 && S.iexp[k0] > S.maxe) {
      deltrm(S, i, ie);
    } else {
      ++i;
    }
  }

  // Phase 2: insertion of each term into the sorted prefix; the first and
  // the previous term are tried before bisecting.
  if (ib < ie) {
    for (int i = ib + 1; i <= ie;) {
      if (coef_zero_order(S.cf[i])) {
        deltrm(S, i, ie);
        continue;
      }
      int c = cmptrm(S, ib, i);
      if (c < 0) {
        movtrm(S, i, ib);
        ++i;
        continue;
      }
      if (c == 0) {
        S.cf[ib] = coef_add(S, S.cf[ib], S.cf[i]);
        deltrm(S, i, ie);
        continue;
      }
      c = cmptrm(S, i - 1, i);
      if (c > 0) {
        ++i;
        continue;
      }
      if (c == 0) {
        S.cf[i - 1] = coef_add(S, S.cf[i - 1], S.cf[i]);
        deltrm(S, i, ie);
        continue;
      }
      int lo = ib, hi = i - 1;
      bool merged = false;
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        c = cmptrm(S, mid, i);
        if (c < 0) {
          hi = mid;
        } else if (c > 0) {
          lo = mid;
        } else {
          S.cf[mid] = coef_add(S, S.cf[mid], S.cf[i]);
          deltrm(S, i, ie);
          merged = true;
          break;
        }
      }
      if (merged) continue;
      movtrm(S, i, hi);
      ++i;
    }
  }

  if (ie < ib) {
    S.cf[ib] = coef_zero();
    S.ite[ib] = S.itb[ib];
    S.ivar[S.itb[ib]] = 2;
    S.iexp[S.itb[ib]] = 0;
    ie = ib;
  }
  defsum(S, v, ib, ie);
}

}  // namespace zyp
