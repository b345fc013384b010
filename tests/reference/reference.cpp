// The term-by-term algorithms of products, canonical ordering and the
// compaction as they stood before the fast paths: the reference the fast paths are checked
// against (tests/unit/fastpath_test.cpp). Kept as they were; do not speed
// them up.
#include "reference/reference.h"

#include <utility>

#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"

namespace zypref {

using namespace zyp;

namespace {

// Right-hand factors of a product: the factor store or the scratch store.
struct MainFactors {
  const State& S;
  int var(int j) const { return S.ivar[j]; }
  int exp(int j) const { return S.iexp[j]; }
};
struct ScratchFactors {
  const State& S;
  int var(int j) const { return S.ivart[j]; }
  int exp(int j) const { return S.iexpt[j]; }
};

inline void append(State& S, int& k, int v, int e) {
  ++k;
  slotcheck(S, k);
  S.ivar[k] = v;
  S.iexp[k] = e;
}

// Left slots i..lfe without lskip and without zero exponents.
inline void append_left(State& S, int i, int& k) {
  const KProd& kp = S.kp;
  for (; i <= kp.lfe; ++i) {
    if (i == kp.lskip || S.iexp[i] == 0) continue;
    append(S, k, S.ivar[i], S.iexp[i]);
  }
}

// Merges term nt into a like term p and gives the new term up.
inline void merge_into(State& S, int p, int s) {
  S.cf[p] = coef_add(S, S.cf[p], S.cf[S.nt]);
  S.nt -= 1;
  S.itetop = s;
}

template <class Right>
void product_term(State& S, Coef c, const Right& R) {
  if (coef_zero_pack(c)) return;
  newtrm(S);
  int k = S.itetop;
  const int s = S.itetop;
  S.itb[S.nt] = S.itetop + 1;
  S.cf[S.nt] = c;
  const KProd& kp = S.kp;
  if (kp.rfb == 0) {
    append_left(S, kp.lfb, k);
  } else {
    int i = kp.lfb, j = kp.rfb;
    for (;;) {
      if (i > kp.lfe) {
        for (; j <= kp.rfe; ++j)
          if (R.exp(j) != 0) append(S, k, R.var(j), R.exp(j));
        break;
      }
      if (i == kp.lskip) {
        ++i;
        continue;
      }
      if (j > kp.rfe) {
        append_left(S, i, k);
        break;
      }
      if (R.var(j) > S.ivar[i]) {
        if (S.iexp[i] != 0) append(S, k, S.ivar[i], S.iexp[i]);
        ++i;
      } else if (S.ivar[i] == R.var(j)) {
        const int e = expo16(S, static_cast<long long>(S.iexp[i]) + R.exp(j));
        if (e != 0) append(S, k, S.ivar[i], e);
        ++i;
        ++j;
      } else {
        if (R.exp(j) != 0) append(S, k, R.var(j), R.exp(j));
        ++j;
      }
    }
  }
  if (k == S.itetop) {
    k = S.itetop + 1;
    slotcheck(S, k);
    S.ivar[k] = 2;
    S.iexp[k] = 0;
  }
  settop(S, k);

  // Ordered insertion into ptb..nt-1: first, last, then bisection.
  const int t = S.nt, ptb = kp.ptb;
  if (t == ptb) return;
  int r = zypref::cmptrm(S, ptb, t);
  if (r < 0) {
    zypref::movtrm(S, t, ptb);
    return;
  }
  if (r == 0) {
    merge_into(S, ptb, s);
    return;
  }
  r = zypref::cmptrm(S, t - 1, t);
  if (r > 0) return;
  if (r == 0) {
    merge_into(S, t - 1, s);
    return;
  }
  int lo = ptb, hi = t - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    r = zypref::cmptrm(S, mid, t);
    if (r > 0) {
      lo = mid;
    } else if (r < 0) {
      hi = mid;
    } else {
      merge_into(S, mid, s);
      return;
    }
  }
  zypref::movtrm(S, t, hi);
}

}  // namespace

void prodtm(State& S, Coef c) { product_term(S, c, MainFactors{S}); }

void prodts(State& S, Coef c) { product_term(S, c, ScratchFactors{S}); }

void mult(State& S, int a1, int b1, int a2, int b2) {
  if constexpr (cfg::kReal) {
    if (a1 == 0 || b1 == 0 || a2 == 0 || b2 == 0) bomb(S, 3, tag::mult1);
  } else {
    if (a1 == 0 || a2 == 0) bomb(S, 3, tag::mult1);
  }
  KProd& kp = S.kp;
  kp.ptb = S.nt + 1;
  kp.lskip = 0;
  for (int i = a1; i <= b1; ++i) {
    kp.lfb = S.itb[i];
    kp.lfe = S.ite[i];
    const bool li = S.ivar[kp.lfb] == 2;
    for (int j = a2; j <= b2; ++j) {
      kp.rfb = S.itb[j];
      kp.rfe = S.ite[j];
      // Later right terms carry at least this power: the row ends here.
      if (li && S.ivar[kp.rfb] == 2 &&
          S.iexp[kp.lfb] + S.iexp[kp.rfb] > S.maxe)
        break;
      zypref::prodtm(S, coef_mul(S, S.cf[i], S.cf[j]));
    }
  }
}

void multz(State& S, int a1, int b1, int a2, int b2) {
  const int s = S.nt + 1;
  zypref::mult(S, a1, b1, a2, b2);
  if (S.nt < s) zerotm(S);
}


inline void copy_term(State& S, int from, int to) {
  S.cf[to] = S.cf[from];
  S.itb[to] = S.itb[from];
  S.ite[to] = S.ite[from];
}

// Removes term j from the range ending at n by shifting the terms after it
// down; the factor slots of the removed term stay where they are.
inline void deltrm(State& S, int j, int& n) {
  for (int k = j; k < n; ++k) copy_term(S, k + 1, k);
  n -= 1;
}

// Moves term a to index b, shifting the terms between by one place.
inline void movtrm(State& S, int a, int b) {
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
      zypref::deltrm(S, i, ie);
      continue;
    }
    const int k0 = S.itb[i];
    const int ke = sort_factors(S, k0, S.ite[i]);
    if (S.iexp[k0] == 0) S.ivar[k0] = 2;
    S.ite[i] = ke;
    if (S.ivar[k0] == 2 && S.iexp[k0] > S.maxe) {
      zypref::deltrm(S, i, ie);
    } else {
      ++i;
    }
  }

  // Phase 2: insertion of each term into the sorted prefix; the first and
  // the previous term are tried before bisecting.
  if (ib < ie) {
    for (int i = ib + 1; i <= ie;) {
      if (coef_zero_order(S.cf[i])) {
        zypref::deltrm(S, i, ie);
        continue;
      }
      int c = zypref::cmptrm(S, ib, i);
      if (c < 0) {
        zypref::movtrm(S, i, ib);
        ++i;
        continue;
      }
      if (c == 0) {
        S.cf[ib] = coef_add(S, S.cf[ib], S.cf[i]);
        zypref::deltrm(S, i, ie);
        continue;
      }
      c = zypref::cmptrm(S, i - 1, i);
      if (c > 0) {
        ++i;
        continue;
      }
      if (c == 0) {
        S.cf[i - 1] = coef_add(S, S.cf[i - 1], S.cf[i]);
        zypref::deltrm(S, i, ie);
        continue;
      }
      int lo = ib, hi = i - 1;
      bool merged = false;
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        c = zypref::cmptrm(S, mid, i);
        if (c < 0) {
          hi = mid;
        } else if (c > 0) {
          lo = mid;
        } else {
          S.cf[mid] = coef_add(S, S.cf[mid], S.cf[i]);
          zypref::deltrm(S, i, ie);
          merged = true;
          break;
        }
      }
      if (merged) continue;
      zypref::movtrm(S, i, hi);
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

// The compaction: each sum from order position minios up rebuilt in the
// scratch store without zero terms and zero powers, then copied back right
// after the packed end of the sums below it.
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
  for (int j = m; j <= S.ns; ++j) {
    const int v = S.iosi[j];
    if (v <= 0) bomb(S, 3, tag::pack6);
    int ntt = 0, nf = 0;
    for (int i = S.isb[v]; i <= S.ise[v]; ++i) {
      if (coef_zero_pack(S.cf[i])) continue;
      ++ntt;
      if (ntt > S.NTERMT) bomb(S, 4, tag::NTERMT);
      S.cft[ntt] = S.cf[i];
      S.itbt[ntt] = nf + 1;
      for (int k = S.itb[i]; k <= S.ite[i]; ++k) {
        if (S.iexp[k] == 0) continue;
        if (nf + 1 > S.NTOTT) bomb(S, 4, tag::NTOTT);
        ++nf;
        S.ivart[nf] = S.ivar[k];
        S.iexpt[nf] = S.iexp[k];
      }
      if (nf < S.itbt[ntt]) {
        if (nf + 1 > S.NTOTT) bomb(S, 4, tag::NTOTT);
        ++nf;
        S.ivart[nf] = 2;
        S.iexpt[nf] = 0;
      }
      S.itet[ntt] = nf;
    }
    if (nf == 0) {
      ++T;
      ++F;
      S.isb[v] = S.ise[v] = T;
      S.cf[T] = coef_zero();
      S.itb[T] = S.ite[T] = F;
      S.ivar[F] = 2;
      S.iexp[F] = 0;
      continue;
    }
    S.isb[v] = T + 1;
    for (int n = 1; n <= ntt; ++n) {
      ++T;
      S.cf[T] = S.cft[n];
      S.itb[T] = F + 1;
      for (int k = S.itbt[n]; k <= S.itet[n]; ++k) {
        ++F;
        S.ivar[F] = S.ivart[k];
        S.iexp[F] = S.iexpt[k];
      }
      S.ite[T] = F;
    }
    S.ise[v] = T;
  }
  S.nt = T;
  S.itetop = F;
  S.minios = S.ns + 1;
}

}  // namespace zypref
