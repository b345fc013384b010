// Term order and canonical ordering of sums.
#include <map>
#include <random>
#include <vector>

#include "algebra/algebra.h"
#include "read/read.h"
#include "driver/driver.h"
#include "monitor/monitor.h"
#include "store/store.h"
#include "store_fixture.h"

using namespace storetest;

namespace {

// A want of 1 means a sorts before b, -1 after it, and 0 that they are like terms. The lowest
// variable number where the lists differ decides, and the smaller power goes first, an absent
// variable counting as power 0. So x y precedes x^2, since 1 < 2 at variable 3.
TEST(Cmptrm, OrderOfFactorLists) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> a, b;   // variable 2 e, 3 x, 4 y
    int want;
  } cases[] = {
      {"constant before x", {{2, 0}}, {{3, 1}}, 1},
      {"x after constant", {{3, 1}}, {{2, 0}}, -1},
      {"x before x^2", {{3, 1}}, {{3, 2}}, 1},
      {"x y before x^2", {{3, 1}, {4, 1}}, {{3, 2}}, 1},
      {"y before x (x^0 < x^1)", {{4, 1}}, {{3, 1}}, 1},
      {"shorter list first: x, x y^-1", {{3, 1}}, {{3, 1}, {4, -1}}, 1},
      {"x y^-1 after x", {{3, 1}, {4, -1}}, {{3, 1}}, -1},
      {"x before x y", {{3, 1}}, {{3, 1}, {4, 1}}, 1},
      {"like terms", {{3, 1}, {4, 2}}, {{3, 1}, {4, 2}}, 0},
      {"truncation power first", {{2, 2}}, {{2, 1}, {3, 5}}, -1},
      {"e x after x", {{2, 1}, {3, 1}}, {{3, 1}}, -1},
      {"e^-1 x before x", {{2, -1}, {3, 1}}, {{3, 1}}, 1},
      {"x after e^-1", {{3, 1}}, {{2, -1}}, -1},
      // a list that runs out first comes first, whatever the other's signs
      {"constant before x^-1", {{2, 0}}, {{3, -1}}, 1},
      {"x^-1 after constant", {{3, -1}}, {{2, 0}}, -1},
      {"zero power skipped: x^0 y like y", {{3, 0}, {4, 1}}, {{4, 1}}, 0},
      {"zero power skipped on the right", {{4, 1}}, {{3, 0}, {4, 1}}, 0},
      {"zero power last: x y^0 after x", {{3, 1}, {4, 0}}, {{3, 1}}, -1},
  };
  for (const Case& c : cases) {
    Vars V;
    State& S = *V.S;
    // The factors below are written straight into ivar and iexp from the term's first slot on, so
    // cmptrm meets the list just as the table gives it, zero powers and all.
    const int ta = term(S, q(1), {});
    int k = S.itb[ta] - 1;
    for (auto [v, e] : c.a) {
      ++k;
      S.ivar[k] = v;
      S.iexp[k] = e;
    }
    zyp::settop(S, k);
    // Made only after settop has closed the first term, because its own start is read from itb
    // next.
    const int tb = term(S, q(1), {});
    k = S.itb[tb] - 1;
    for (auto [v, e] : c.b) {
      ++k;
      S.ivar[k] = v;
      S.iexp[k] = e;
    }
    zyp::settop(S, k);
    EXPECT_EQ(zyp::cmptrm(S, ta, tb), c.want) << c.what;
  }
}

// Orders the given terms as the sum of variable 1 and returns its text.
std::string ordered(Vars& V, std::initializer_list<T> ts, int maxe = 9999) {
  State& S = *V.S;
  // The bound must be set before order runs. The default is far above the powers used in the tests
  // that leave it alone, so nothing is truncated there.
  S.maxe = maxe;
  define(S, 1, ts);
  zyp::order(S, 1);
  EXPECT_EQ(zyp::check_store(S), "");
  return stext(S, 1);
}

// Within a term, factors go in ascending variable number and equal variables merge by adding
// powers: z y x y^2 gives x y^3 z. A power that adds up to 0 drops out, and a term left with no
// factor is written as e^0.
TEST(Order, CanonicalFactors) {
  struct Case {
    const char* what;
    std::function<std::string(Vars&)> run;
    const char* want;
  } cases[] = {
      {"x y x^2", [](Vars& V) { return ordered(V, {{q(1), {{V.x, 1}, {V.y, 1}, {V.x, 2}}}}); }, "1 x^3 y"},
      {"x x^-1", [](Vars& V) { return ordered(V, {{q(5), {{V.x, 1}, {V.x, -1}}}}); }, "5 e^0"},
      {"y^0 x", [](Vars& V) { return ordered(V, {{q(1), {{V.y, 0}, {V.x, 1}}}}); }, "1 x"},
      {"x y x^-1", [](Vars& V) { return ordered(V, {{q(2), {{V.x, 1}, {V.y, 1}, {V.x, -1}}}}); }, "2 y"},
      {"z y x y^2", [](Vars& V) { return ordered(V, {{q(1), {{V.z, 1}, {V.y, 1}, {V.x, 1}, {V.y, 2}}}}); }, "1 x y^3 z"},
      {"z y x y^-1", [](Vars& V) { return ordered(V, {{q(1), {{V.z, 1}, {V.y, 1}, {V.x, 1}, {V.y, -1}}}}); }, "1 x z"},
      {"x^0 y^0", [](Vars& V) { return ordered(V, {{q(3), {{V.x, 0}, {V.y, 0}}}}); }, "3 e^0"},
      {"x^0 alone", [](Vars& V) { return ordered(V, {{q(3), {{V.x, 0}}}}); }, "3 e^0"},
      {"y x^0 z^0", [](Vars& V) { return ordered(V, {{q(3), {{V.y, 1}, {V.x, 0}, {V.z, 0}}}}); }, "3 y"},
      {"z y e", [](Vars& V) { return ordered(V, {{q(3), {{V.z, 1}, {V.y, 1}, {V.e, 1}}}}); }, "3 e y z"},
  };
  for (const Case& c : cases) {
    Vars V;
    EXPECT_EQ(c.run(V), c.want) << c.what;
  }
}

TEST(Order, TermsSortedAndMerged) {
  Vars V;
  // The two x terms meet only after sorting, and 2 - 2 = 0 removes them both.
  EXPECT_EQ(ordered(V, {{q(2), {{V.x, 1}}}, {q(3), {}}, {q(1), {{V.x, 2}}}, {q(-2), {{V.x, 1}}}}),
            "3 e^0 + 1 x^2");
  Vars W;
  EXPECT_EQ(ordered(W, {{q(1, 2), {{W.x, 1}}}, {q(1, 3), {{W.x, 1}}}}), "5/6 x");
  Vars Z;
  // A sum whose terms all vanish keeps one term, 0 e^0, rather than becoming empty.
  EXPECT_EQ(ordered(Z, {{q(0), {{Z.x, 1}}}, {q(0), {}}}), "0 e^0");
  Vars R;   // reversed input
  EXPECT_EQ(ordered(R, {{q(4), {{R.x, 3}}}, {q(3), {{R.x, 2}}}, {q(2), {{R.x, 1}}}, {q(1), {}}}),
            "1 e^0 + 2 x + 3 x^2 + 4 x^3");
}

TEST(Order, TruncatesAtMaxe) {
  Vars V;
  // The bound applies to the power of e alone and is inclusive: e^2 stays at maxe 2, e^3 goes. The
  // third term has e behind x, so truncation can't depend on the order in which factors were
  // entered.
  EXPECT_EQ(ordered(V, {{q(1), {{V.e, 3}, {V.x, 1}}}, {q(2), {{V.e, 2}, {V.x, 1}}},
                        {q(3), {{V.x, 1}, {V.e, 3}}}, {q(4), {{V.x, 1}}}}, 2),
            "4 x + 2 e^2 x");
  Vars W;   // everything beyond maxe: the zero sum
  EXPECT_EQ(ordered(W, {{q(1), {{W.e, 3}}}, {q(2), {{W.e, 4}}}}, 2), "0 e^0");
}

TEST(Order, Faults) {
  Vars V;
  State& S = *V.S;
  EXPECT_TRUE(bombs_with(S, zyp::tag::order1, [&] { zyp::order(S, V.x); }));
  // Each power fits a signed 16-bit integer, but merging them gives 60000, above 32767.
  define(S, 1, {{q(1), {{V.x, 30000}, {V.x, 30000}}}});
  EXPECT_TRUE(bombs_with(S, zyp::tag::expo16, [&] { zyp::order(S, 1); }));
}

// Random sums against a reference: a map from canonical factor lists to
// summed coefficients. The result must hold exactly the non-zero entries,
// each term strictly before the next.
TEST(Order, RandomSumsMatchAReference) {
  // A fixed seed, with plain remainders instead of library distributions, gives the same sums on
  // every run.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    Vars V;
    State& S = *V.S;
    const int vars[] = {V.e, V.x, V.y, V.z};
    std::map<std::vector<std::pair<int, int>>, int> ref;
    // Taken before any term is made, so first to S.nt covers exactly this round's terms when
    // defsum is called.
    const int first = S.nt + 1;
    const int n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      const int c = static_cast<int>(rng() % 7) - 3;
      std::map<int, int> canon;
      const int top = S.itetop;
      zyp::newtrm(S);
      S.cf[S.nt] = q(c);
      S.itb[S.nt] = top + 1;
      int k = top;
      const int nf = 1 + static_cast<int>(rng() % 4);
      for (int f = 0; f < nf; ++f) {
        const int v = vars[rng() % 4];
        const int e = static_cast<int>(rng() % 5) - 2;
        ++k;
        S.ivar[k] = v;
        S.iexp[k] = e;
        // Repeated variables add up here as order must merge them, and the map keeps them in
        // ascending number, the order expected in the result.
        canon[v] += e;
      }
      zyp::settop(S, k);
      std::vector<std::pair<int, int>> key;
      for (auto [v, e] : canon)
        if (e != 0) key.push_back({v, e});
      if (c != 0) ref[key] += c;
    }
    zyp::defsum(S, 1, first, S.nt);
    zyp::order(S, 1);
    std::map<std::vector<std::pair<int, int>>, int> got;
    for (int t = S.isb[1]; t <= S.ise[1]; ++t) {
      std::vector<std::pair<int, int>> key;
      // Skipping zero powers turns the e^0 of a constant term into the empty key that the
      // reference uses.
      for (int s = S.itb[t]; s <= S.ite[t]; ++s)
        if (S.iexp[s] != 0) key.push_back({S.ivar[s], S.iexp[s]});
      const std::string c = ctext(S.cf[t]);
      // Whole coefficients only ever add up to whole ones, so stoi loses nothing.
      got[key] = std::stoi(c);
      if (t > S.isb[1]) {
        // Demanding 1 also rules out like terms left unmerged, which the assignment to got would
        // otherwise hide.
        EXPECT_EQ(zyp::cmptrm(S, t - 1, t), 1) << "round " << round;
      }
    }
    // Coefficients can cancel across terms, say 2 and -2 on one key, and order drops such terms.
    std::erase_if(ref, [](const auto& p) { return p.second == 0; });
    if (ref.empty()) ref[{}] = 0;   // the zero sum
    EXPECT_EQ(got, ref) << "round " << round;
    EXPECT_EQ(zyp::check_store(S), "") << "round " << round;
  }
}

}  // namespace
