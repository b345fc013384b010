// Rational build: mult checks only the first bound of each range.
#include "algebra/algebra.h"
#include "read/read.h"
#include "store_fixture.h"

using namespace storetest;

namespace {

TEST(MultRat, OnlyTheFirstBoundsAreChecked) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{Coef{2, 1}, {{V.y, 1}}}});
  const int t = S.isb[V.x], nt = S.nt;
  zyp::mult(S, t, 0, t, t);   // an empty left range: nothing
  zyp::mult(S, t, t, t, 0);
  EXPECT_EQ(S.nt, nt);
  EXPECT_TRUE(bombs_with(S, zyp::tag::mult1, [&] { zyp::mult(S, 0, t, t, t); }));
}

}  // namespace
