// Reciprocal of a sum: exact for a single term, otherwise the series
// 1/a0 · (1 − B1/a0 + (B1/a0)² − B2/a0) truncated at maxe ≤ 2, where a0 is
// the first term (free of the truncation variable) and B1, B2 hold the
// terms with its first and second power.
#include <string>

#include "algebra/algebra.h"
#include "algebra/internal.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"

namespace zyp {

namespace {

void den_message(State& S) {
  wline(S, std::string(cfg::kLead) +
               "this simple program cannot process the denominator." +
               cfg::kRecipDenTail);
}

// Appends a copy of term t at the top with the reciprocal coefficient and
// every exponent negated. Unlike copyt it never drops the term: the
// inverse of a lone term is exact, whatever maxe is.
void invert_copy(State& S, int t) {
  const int top = S.itetop;
  newtrm(S);
  S.cf[S.nt] = coef_recip(S, S.cf[t]);
  S.itb[S.nt] = top + 1;
  int k = top;
  for (int g = S.itb[t]; g <= S.ite[t]; ++g) {
    k += 1;
    slotcheck(S, k);
    S.ivar[k] = S.ivar[g];
    S.iexp[k] = expo16(S, -static_cast<long long>(S.iexp[g]));
  }
  settop(S, k);
}

// One zero term 0·e^p (a placeholder for an absent power group).
void zero_power(State& S, int p) {
  const int k = S.itetop + 1;
  newtrm(S);
  S.cf[S.nt] = coef_zero();
  S.itb[S.nt] = k;
  settop(S, k);
  S.ivar[k] = 2;
  S.iexp[k] = p;
}

// Product of two ranges appended at the top; first and last term of it.
// The rational build puts a zero term where the product came out empty.
struct Range {
  int b = 0, e = -1;
};
Range product(State& S, int a1, int b1, Range r) {
  Range p;
  p.b = S.nt + 1;
  if constexpr (cfg::kReal) mult(S, a1, b1, r.b, r.e);
  else multz(S, a1, b1, r.b, r.e);
  p.e = S.nt;
  return p;
}

Range copy_range(State& S, int i1, int i2, Coef f) {
  Range c;
  c.b = S.nt + 1;
  copyt(S, i1, i2, f);
  c.e = S.nt;
  return c;
}

}  // namespace

void recip(State& S, int v, int r) {
  const int b = S.isb[v], e = S.ise[v];
  if (b == 0) bomb(S, 3, tag::notsum);
  const int f0 = S.itb[b];
  if (S.ivar[f0] == 2 && S.iexp[f0] != 0 && e != b) {
    den_message(S);
    bomb(S, 3, tag::recip1);
  }

  const int t0 = S.nt + 1;
  invert_copy(S, b);
  if (b == e) {
    defsum(S, r, t0, S.nt);
    return;
  }

  if (S.maxe > 2) {
    wline(S, std::string(cfg::kLead) +
                 "this simple program cannot divide if maxe is" +
                 " greater than 2");
    bomb(S, 3, tag::recip2);
  }
  const int f1 = S.itb[b + 1];
  if (S.ivar[f1] != 2 || S.iexp[f1] < 1) {
    den_message(S);
    bomb(S, 3, tag::recip3);
  }

  // Split b+1..e into the e¹ group B1 and the e² group B2.
  Range b1, b2;
  if (S.iexp[f1] != 2) {
    int k = b + 1;
    while (k != e && S.iexp[S.itb[k + 1]] != 2) ++k;
    b1 = copy_range(S, b + 1, k, coef_one());
    if (k == e) {
      b2.b = S.nt + 1;
      zero_power(S, 2);
      b2.e = S.nt;
    } else {
      b2 = copy_range(S, k + 1, e, coef_one());
    }
  } else {
    b1.b = S.nt + 1;
    zero_power(S, 1);
    b1.e = S.nt;
    b2 = copy_range(S, b + 1, e, coef_one());
  }

  Range p1 = product(S, t0, t0, b1);  // B1/a0
  if (S.maxe == 1) {
    for (int t = p1.b; t <= p1.e; ++t) S.cf[t] = coef_neg(S, S.cf[t]);
    const int first = S.nt + 1;
    copyt(S, t0, t0, coef_one());
    product(S, t0, t0, p1);  // -B1/a0²
    defsum(S, r, first, S.nt);
    order(S, r);
    return;
  }

  Range p2 = product(S, p1.b, p1.e, p1);  // (B1/a0)²
  Range q2 = product(S, t0, t0, b2);      // B2/a0
  Range sr;
  sr.b = S.nt + 1;
  copyt(S, p1.b, p1.e, coef_int(-1));
  copyt(S, p2.b, p2.e, coef_one());
  copyt(S, q2.b, q2.e, coef_int(-1));
  sr.e = S.nt;
  const int first = S.nt + 1;
  copyt(S, t0, t0, coef_one());
  product(S, t0, t0, sr);
  defsum(S, r, first, S.nt);
  order(S, r);
}

}  // namespace zyp
