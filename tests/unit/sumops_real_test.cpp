// Real build: products drop tiny coefficients, mult checks all bounds.
#include "algebra/algebra.h"
#include "read/read.h"
#include "store_fixture.h"

using namespace storetest;

namespace {

// The kept and dropped sizes sit just around 1e-11, and both signs are tried because the test is
// on the absolute value.
TEST(ProdtmReal, AppendsNothingBelowTheTolerance) {
  Vars V;
  State& S = *V.S;
  const int l = term(S, Coef{1.0}, {{V.x, 1}});
  S.kp = {S.itb[l], S.ite[l], 0, 0, S.nt + 1, 0};
  const int nt = S.nt;
  zyp::prodtm(S, Coef{9.99e-12});
  zyp::prodtm(S, Coef{-9.99e-12});
  EXPECT_EQ(S.nt, nt);
  zyp::prodtm(S, Coef{1e-11});   // exactly the tolerance is kept
  EXPECT_EQ(S.nt, nt + 1);
  zyp::prodtm(S, Coef{-1e-11});  // a merge to 0 is not tested for zero
  EXPECT_EQ(S.nt, nt + 1);
  EXPECT_EQ(S.cf[S.nt].x, 0.0);
}

TEST(MultReal, EveryBoundIsChecked) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{Coef{2.0}, {{V.y, 1}}}});
  const int t = S.isb[V.x];
  // The bounds come as first and last term of the left range, then of the right. A 0 as either
  // last bound is reported here.
  EXPECT_TRUE(bombs_with(S, zyp::tag::mult1, [&] { zyp::mult(S, t, 0, t, t); }));
  EXPECT_TRUE(bombs_with(S, zyp::tag::mult1, [&] { zyp::mult(S, t, t, t, 0); }));
}

TEST(AddsumReal, FoldIntoABRunDividesByTheMultiplier) {
  Vars V;
  State& S = *V.S;
  const int a = var(S, "a"), b = var(S, "b"), c = var(S, "c");
  define(S, a, {{Coef{0.3}, {{V.x, 1}}}});
  define(S, b, {{Coef{1.0}, {}}, {Coef{0.7}, {{V.x, 1}}}});
  zyp::addsum(S, a, b, Coef{-1.0}, c);
  ASSERT_EQ(S.ise[c] - S.isb[c], 1);
  EXPECT_EQ(S.cf[S.isb[c]].x, -1.0);
  // The terms of b are scaled last, so a's 0.3 is first divided by -1: (0.7 - 0.3) * -1 = -0.4.
  // Exact comparison pins this order of rounding.
  EXPECT_EQ(S.cf[S.ise[c]].x, (0.7 + 0.3 / -1.0) * -1.0);
  EXPECT_EQ(S.cf[S.isb[b] + 1].x, 0.7);   // operand restored
}

}  // namespace
