// Sum arithmetic: the product of one pair of terms inserted in order into the
// product being built, products of term ranges truncated at maxe, and the
// run-by-run merge R := A + m*B.
#include "algebra/algebra.h"
#include "algebra/internal.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"

namespace zyp {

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
  droptrm(S, s);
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
  int r = cmptrm(S, ptb, t);
  if (r < 0) {
    movtrm(S, t, ptb);
    return;
  }
  if (r == 0) {
    merge_into(S, ptb, s);
    return;
  }
  r = cmptrm(S, t - 1, t);
  if (r > 0) return;
  if (r == 0) {
    merge_into(S, t - 1, s);
    return;
  }
  int lo = ptb, hi = t - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    r = cmptrm(S, mid, t);
    if (r > 0) {
      lo = mid;
    } else if (r < 0) {
      hi = mid;
    } else {
      merge_into(S, mid, s);
      return;
    }
  }
  movtrm(S, t, hi);
}

inline bool above_maxe(const State& S, int t) {
  const int k = S.itb[t];
  return S.ivar[k] == 2 && S.iexp[k] > S.maxe;
}

}  // namespace

void prodtm(State& S, Coef c) { product_term(S, c, MainFactors{S}); }

void prodts(State& S, Coef c) { product_term(S, c, ScratchFactors{S}); }

namespace {

void mult_at_top(State& S, int a1, int b1, int a2, int b2, bool in_place) {
  if constexpr (cfg::kReal) {
    if (a1 == 0 || b1 == 0 || a2 == 0 || b2 == 0) bomb(S, 3, tag::mult1);
  } else {
    if (a1 == 0 || a2 == 0) bomb(S, 3, tag::mult1);
  }
  const uint64_t pairs = static_cast<uint64_t>(static_cast<int64_t>(b1 - a1 + 1) * (b2 - a2 + 1));
  if (S.fast_paths && pairs > S.direct_pairs && mult_fast(S, a1, b1, a2, b2, in_place)) return;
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
      prodtm(S, coef_mul(S, S.cf[i], S.cf[j]));
    }
  }
}

}  // namespace

void mult(State& S, int a1, int b1, int a2, int b2) { mult_at_top(S, a1, b1, a2, b2, false); }

void mult_new_sum(State& S, int a1, int b1, int a2, int b2) {
  mult_at_top(S, a1, b1, a2, b2, packed_to_tops(S));
}

void multz(State& S, int a1, int b1, int a2, int b2) {
  const int s = S.nt + 1;
  mult(S, a1, b1, a2, b2);
  if (S.nt < s) zerotm(S);
}

namespace {

// The copies of addsum. A run of A is copied with 1, a run of B with m; a
// like term of the other operand is folded into the coefficient of the
// run's last term for the copy and taken out again right after it.
struct Adder {
  State& S;
  Coef m;

  void runA(int lo, int hi) { copyt(S, lo, hi, coef_one()); }
  void runB(int lo, int hi) { copyt(S, lo, hi, m); }
  void runA_fold(int lo, int hi, int b) {
    const Coef keep = S.cf[hi];
    S.cf[hi] = coef_add(S, keep, coef_mul(S, m, S.cf[b]));
    copyt(S, lo, hi, coef_one());
    S.cf[hi] = keep;
  }
  void runB_fold(int lo, int hi, int a) {
    const Coef keep = S.cf[hi];
    S.cf[hi] = coef_add(S, keep, coef_div(S, S.cf[a], m));
    copyt(S, lo, hi, m);
    S.cf[hi] = keep;
  }
};

// Last term of t..te that lies within maxe.
int cut_at_maxe(const State& S, int t, int te) {
  if (!above_maxe(S, te)) return te;
  while (t <= te && !above_maxe(S, t)) ++t;
  return t - 1;
}

}  // namespace

void addsum(State& S, int A, int B, Coef m, int R) {
  if (S.isb[A] == 0 || S.isb[B] == 0) bomb(S, 3, tag::copyt2);
  const int first = S.nt + 1;
  int a = S.isb[A], b = S.isb[B];
  const int ae = cut_at_maxe(S, a, S.ise[A]);
  const int be = cut_at_maxe(S, b, S.ise[B]);
  Adder add{S, m};

  enum class Next { Compare, RunA, RunB };
  Next next = Next::Compare;
  for (;;) {
    if (next == Next::Compare) {
      if (a > ae) {
        add.runB(b, be);
        break;
      }
      if (b > be) {
        add.runA(a, ae);
        break;
      }
      const int c = cmptrm(S, a, b);
      if (c == 0) {
        add.runA_fold(a, a, b);
        ++a;
        ++b;
        continue;
      }
      next = c > 0 ? Next::RunA : Next::RunB;
    }
    if (next == Next::RunB) {  // b comes before a
      next = Next::Compare;
      const int cl = b == be ? 1 : cmptrm(S, be, a);
      if (cl > 0) {
        add.runB(b, be);
        add.runA(a, ae);
        break;
      }
      if (cl == 0) {
        add.runB_fold(b, be, a);
        ++a;
        b = be + 1;
        continue;
      }
      int lo = b, hi = be;
      bool merged = false;
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        const int c = cmptrm(S, mid, a);
        if (c > 0) {
          lo = mid;
        } else if (c < 0) {
          hi = mid;
        } else {
          add.runB_fold(b, mid, a);
          ++a;
          b = mid + 1;
          merged = true;
          break;
        }
      }
      if (merged) continue;
      add.runB(b, lo);
      b = hi;
      next = Next::RunA;
      continue;
    }
    // A-run: a comes before b.
    next = Next::Compare;
    const int cl = a == ae ? 1 : cmptrm(S, ae, b);
    if (cl > 0) {
      add.runA(a, ae);
      add.runB(b, be);
      break;
    }
    if (cl == 0) {
      add.runA_fold(a, ae, b);
      ++b;
      add.runB(b, be);
      break;
    }
    int lo = a, hi = ae;
    bool merged = false;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      const int c = cmptrm(S, mid, b);
      if (c > 0) {
        lo = mid;
      } else if (c < 0) {
        hi = mid;
      } else {
        add.runA_fold(a, mid, b);
        ++b;
        a = mid + 1;
        merged = true;
        break;
      }
    }
    if (merged) continue;
    add.runA(a, lo);
    a = hi;
    next = Next::RunB;
  }
  defsum(S, R, first, S.nt);
}

}  // namespace zyp
