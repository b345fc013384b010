// Real build: the Taylor factorial is a double, so long expansions go on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "monitor/monitor.h"
#include "support.h"

namespace {

// With du/dt = u, expanding u to order 13 gives the terms t^k/k! u for k = 0 to 13, and 13! =
// 6227020800 is past the 32-bit integer range.
TEST(TaylorReal, FactorialInDoublePrecision) {
  int terms = 0;
  double last = 0;
  auto r = zyp::run(
      "order e t\nthe derivative of u wrt t is u\ndef s = u\ntaylor = 13\n"
      "taylor s in t\nend input\n",
      zyptest::fixed_clock, [&](zyp::State& S) {
        for (int v = 1; v <= S.nv; ++v)
          if (S.lpv[v] == 1 && S.pv[v][0] == 's' && S.isb[v] != 0) {
            // Both ends of the sum are inclusive, hence the + 1.
            terms = S.ise[v] - S.isb[v] + 1;
            last = S.cf[S.ise[v]].x;
          }
      });
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(terms, 14);
  EXPECT_NEAR(last * 6227020800.0, 1.0, 1e-12);  // 1/13!
}

}  // namespace
