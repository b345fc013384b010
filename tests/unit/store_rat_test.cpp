// Rational build: coefficients as stored fractions.
#include "algebra/algebra.h"
#include "read/read.h"
#include "store/store.h"
#include "store_fixture.h"

using namespace storetest;

namespace {

TEST(CopytRat, UnitMultipliersCopyWithoutReduction) {
  struct Case {
    Coef f;
    int n, d;
  } cases[] = {{Coef{1, 1}, 6, 4}, {Coef{-1, 1}, -6, 4}, {Coef{3, 2}, 9, 4}};
  for (const Case& c : cases) {
    Vars V;
    State& S = *V.S;
    const int t = term(S, Coef{6, 4}, {{V.x, 1}});
    zyp::copyt(S, t, t, c.f);
    const Coef r = S.cf[S.nt];
    EXPECT_EQ(r.n, c.n);
    EXPECT_EQ(r.d, c.d);
  }
}

// Sets the denominator of term t's coefficient as it stands.
void set_den(State& S, int t, int d) {
  Coef c = S.cf[t];
  c.d = d;
  S.cf[t] = c;
}

TEST(CheckStoreRat, DenominatorMustNotBeNegative) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{Coef{1, 2}, {{V.y, 1}}}});
  EXPECT_EQ(zyp::check_store(S), "");
  // A fraction typed as n/0 is kept as read until it is next reduced.
  set_den(S, S.isb[V.x], 0);
  EXPECT_EQ(zyp::check_store(S), "");
  set_den(S, S.isb[V.x], -3);
  EXPECT_NE(zyp::check_store(S).find("denominator"), std::string::npos);
  // The zero sum must be 0/1.
  Vars W;
  define(*W.S, W.x, {{Coef{0, 1}, {}}});
  EXPECT_EQ(zyp::check_store(*W.S), "");
  set_den(*W.S, W.S->isb[W.x], 5);
  EXPECT_NE(zyp::check_store(*W.S).find("0/1"), std::string::npos);
}

TEST(OrderRat, BadDenominatorReportedWhenMerged) {
  Vars V;
  State& S = *V.S;
  define(S, 1, {{Coef{1, 0}, {{V.x, 1}}}, {Coef{1, 2}, {{V.x, 1}}}});
  EXPECT_TRUE(bombs_with(S, zyp::tag::gcdout1, [&] { zyp::order(S, 1); }));
}

}  // namespace
