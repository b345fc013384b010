// Real build: the zero tolerance of compaction and ordering.
#include "store/store.h"
#include "store_fixture.h"

using namespace storetest;

namespace {

TEST(PackReal, LeavesOutMagnitudesBelowTheTolerance) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{Coef{1e-12}, {{V.y, 1}}}, {Coef{-9.9e-12}, {{V.z, 1}}},
                  {Coef{1e-11}, {{V.y, 2}}}, {Coef{-2e-11}, {{V.z, 2}}}});
  ASSERT_EQ(S.ise[V.x] - S.isb[V.x] + 1, 2);
  EXPECT_EQ(S.cf[S.isb[V.x]].x, 1e-11);
  EXPECT_EQ(S.cf[S.ise[V.x]].x, -2e-11);
}

TEST(OrderReal, DeletesMagnitudesUpToTheTolerance) {
  Vars V;
  State& S = *V.S;
  define(S, 1, {{Coef{1e-11}, {{V.y, 1}}}, {Coef{2e-11}, {{V.y, 2}}}, {Coef{-1e-11}, {{V.z, 1}}}});
  zyp::order(S, 1);
  ASSERT_EQ(S.ise[1], S.isb[1]);
  EXPECT_EQ(S.cf[S.isb[1]].x, 2e-11);
  // Only such terms: the zero sum with exactly 0.0.
  define(S, 1, {{Coef{1e-11}, {{V.y, 1}}}});
  zyp::order(S, 1);
  EXPECT_EQ(stext(S, 1), "0 e^0");
  EXPECT_EQ(S.cf[S.isb[1]].x, 0.0);
}

}  // namespace
