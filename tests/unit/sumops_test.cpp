// Products of terms and term ranges, and sums of sums.
#include <map>
#include <random>
#include <vector>

#include "algebra/algebra.h"
#include "read/read.h"
#include "algebra/internal.h"
#include "driver/driver.h"
#include "monitor/monitor.h"
#include "store/store.h"
#include "store_fixture.h"

using namespace storetest;

namespace {

// The three names are registered through S, which exists by then because the base Vars is
// constructed first. They own no sum until a test defines one; the addsum test of a missing
// operand relies on that.
struct Ops : Vars {
  int a = var(*S, "a"), b = var(*S, "b"), c = var(*S, "c");
};

// Product of the sums of a and b, registered as the sum of variable 1.
std::string product(Ops& O, int maxe = 9999) {
  State& S = *O.S;
  S.maxe = maxe;
  // mult appends its product above nt, so the start must be noted before the call. If nothing is
  // appended, the range handed to defsum is empty, with its end one below its start.
  const int first = S.nt + 1;
  zyp::mult(S, S.isb[O.a], S.ise[O.a], S.isb[O.b], S.ise[O.b]);
  zyp::defsum(S, 1, first, S.nt);
  // An empty string means that check_store found nothing to report, so each product is also a
  // check of the store's structure.
  EXPECT_EQ(zyp::check_store(S), "");
  return stext(S, 1);
}

// ---------------------------------------------------------------- mult

TEST(Mult, TruncatesWhileMultiplying) {
  Ops O;
  State& S = *O.S;
  define(S, O.a, {{q(1), {}}, {q(1), {{O.e, 1}}}, {q(1), {{O.e, 2}}}});
  define(S, O.b, {{q(1), {}}, {q(1), {{O.e, 1}}}, {q(1), {{O.e, 2}}}});
  const int nt = S.nt;
  // With maxe = 2 the pairs whose exponents add up to 3 or 4 are skipped. What remains is 1 for
  // e^0, 1 + 1 for e and 1 + 1 + 1 for e^2.
  EXPECT_EQ(product(O, 2), "1 e^0 + 2 e + 3 e^2");
  // Three product terms stand at once, a fourth is taken only to be merged:
  // e^3 and e^4 are never formed.
  EXPECT_EQ(S.maxnt, nt + 4);
}

TEST(Mult, CutsOnlyPairsThatBothLeadWithTheTruncationVariable) {
  Ops O;
  State& S = *O.S;
  define(S, O.a, {{q(1), {{O.x, 1}}}});
  define(S, O.b, {{q(2), {{O.e, 3}}}});
  // The left term leads with x, so the pair is not cut although e^3 lies above maxe = 2. The
  // second store swaps the operands to show that the rule holds from either side.
  EXPECT_EQ(product(O, 2), "2 e^3 x");
  Ops P;
  define(*P.S, P.a, {{q(2), {{P.e, 3}}}});
  define(*P.S, P.b, {{q(1), {{P.x, 1}}}});
  EXPECT_EQ(product(P, 2), "2 e^3 x");
}

TEST(Mult, EmptyProducts) {
  Ops O;
  State& S = *O.S;
  define(S, O.a, {{q(1), {{O.x, 1}}}, {q(2), {}}});
  define(S, O.b, {{q(0), {}}});
  const int nt = S.nt;
  zyp::mult(S, S.isb[O.a], S.ise[O.a], S.isb[O.b], S.ise[O.b]);
  EXPECT_EQ(S.nt, nt);   // every coefficient 0: nothing appended
  // Where mult leaves an empty range, multz appends one constant term with coefficient 0, so its
  // caller has a term to work with.
  zyp::multz(S, S.isb[O.a], S.ise[O.a], S.isb[O.b], S.ise[O.b]);
  ASSERT_EQ(S.nt, nt + 1);
  EXPECT_EQ(ttext(S, S.nt), "0 e^0");
  // product calls mult, which again appends nothing; defsum then turns the empty range into the
  // constant 0.
  EXPECT_EQ(product(O), "0 e^0");
  EXPECT_TRUE(bombs_with(S, zyp::tag::mult1, [&] { zyp::mult(S, 0, 0, S.isb[O.a], S.ise[O.a]); }));
  EXPECT_TRUE(bombs_with(S, zyp::tag::mult1, [&] { zyp::mult(S, S.isb[O.a], S.ise[O.a], 0, 0); }));
}

TEST(Mult, ProductsInCanonicalOrderWithLikeTermsMerged) {
  struct Case {
    const char* what;
    std::function<void(Ops&)> build;
    const char* want;
    // Counted before defsum, so a term whose coefficient has cancelled to 0 still counts. In the
    // last case x - x + y leaves two raw terms, though the sum reads as 1 y only.
    int terms;   // terms of the raw product
  } cases[] = {
      {"x x^-1", [](Ops& O) {
         // The exponents 1 and -1 add up to 0, the factor x disappears, and the constant 3 * 2 = 6
         // is written with e^0.
         define(*O.S, O.a, {{q(3), {{O.x, 1}}}});
         define(*O.S, O.b, {{q(2), {{O.x, -1}}}});
       }, "6 e^0", 1},
      {"(x + y)^2", [](Ops& O) {
         define(*O.S, O.a, {{q(1), {{O.y, 1}}}, {q(1), {{O.x, 1}}}});
         define(*O.S, O.b, {{q(1), {{O.y, 1}}}, {q(1), {{O.x, 1}}}});
       }, "1 y^2 + 2 x y + 1 x^2", 3},
      {"built in reverse", [](Ops& O) {
         // The right operand is the constant 1, so the left terms arrive as products in falling
         // order and each new one has to go in front of all before it.
         define(*O.S, O.a, {{q(4), {{O.x, 3}}}, {q(3), {{O.x, 2}}}, {q(2), {{O.x, 1}}}, {q(1), {}}});
         define(*O.S, O.b, {{q(1), {}}});
       }, "1 e^0 + 2 x + 3 x^2 + 4 x^3", 4},
      {"middle insertion", [](Ops& O) {
         // After 1 and x^4 stand, x^2, x^3 and x each belong somewhere between terms already
         // placed, not at an end.
         define(*O.S, O.a, {{q(1), {}}, {q(1), {{O.x, 4}}}, {q(1), {{O.x, 2}}}, {q(1), {{O.x, 3}}}, {q(1), {{O.x, 1}}}});
         define(*O.S, O.b, {{q(1), {}}});
       }, "1 e^0 + 1 x + 1 x^2 + 1 x^3 + 1 x^4", 5},
      {"cancelling to zero stays until pack", [](Ops& O) {
         define(*O.S, O.a, {{q(1), {{O.x, 1}}}, {q(-1), {{O.x, 1}}}, {q(1), {{O.y, 1}}}});
         define(*O.S, O.b, {{q(1), {}}});
       }, "1 y", 2},
  };
  for (const Case& c : cases) {
    Ops O;
    State& S = *O.S;
    c.build(O);
    const int first = S.nt + 1;
    zyp::mult(S, S.isb[O.a], S.ise[O.a], S.isb[O.b], S.ise[O.b]);
    EXPECT_EQ(S.nt - first + 1, c.terms) << c.what;
    // Each neighbouring pair must compare as 1, so both the order and the merging of like terms
    // are checked on the raw range, before defsum has touched it.
    for (int t = first + 1; t <= S.nt; ++t) EXPECT_EQ(zyp::cmptrm(S, t - 1, t), 1) << c.what;
    zyp::defsum(S, 1, first, S.nt);
    EXPECT_EQ(stext(S, 1), c.want) << c.what;
  }
}

// Random canonical operands against the pairwise product.
TEST(Mult, RandomProductsMatchAReference) {
  using Key = std::vector<std::pair<int, int>>;
  // A fixed seed gives the same sequence on each run, so a failing round number can be reproduced.
  std::mt19937 rng(777);
  for (int round = 0; round < 150; ++round) {
    Ops O;
    State& S = *O.S;
    // The cut varies from 0 to 3, low enough to drop many pairs that lead with e.
    S.maxe = static_cast<int>(rng() % 4);
    const int vars[] = {O.e, O.x, O.y};
    for (int w : {O.a, O.b}) {
      const int first = S.nt + 1;
      const int n = 1 + static_cast<int>(rng() % 12);
      for (int i = 0; i < n; ++i) {
        const int top = S.itetop;
        zyp::newtrm(S);
        // Coefficients run from -2 to 2, zero included, so empty products and cancellations occur
        // among the rounds.
        S.cf[S.nt] = q(static_cast<int>(rng() % 5) - 2);
        S.itb[S.nt] = top + 1;
        int k = top;
        for (int f = 0, nf = 1 + static_cast<int>(rng() % 3); f < nf; ++f) {
          ++k;
          // The same variable may be drawn twice for one term, and exponents run from -1 to 3, 0
          // included. These raw factors are not canonical; order has to put them right.
          S.ivar[k] = vars[rng() % 3];
          S.iexp[k] = static_cast<int>(rng() % 5) - 1;
        }
        // The factors were written straight into the slots above the old top. settop closes the
        // term at k, and the next term starts from the new itetop.
        zyp::settop(S, k);
      }
      // Variable 1 serves as a workplace: the raw terms become its sum, are ordered there, and
      // setsum then hands the sum to a or b. That leaves variable 1 free for the second operand.
      zyp::defsum(S, 1, first, S.nt);
      zyp::order(S, 1);
      zyp::setsum(S, w);
    }
    // The key lists variable and exponent by rising variable number, adds up repeated factors and
    // leaves out exponent 0. A constant therefore has the empty key, however the store writes it.
    auto key_of = [&](int t) {
      std::map<int, int> m;
      for (int s = S.itb[t]; s <= S.ite[t]; ++s) m[S.ivar[s]] += S.iexp[s];
      Key k;
      for (auto [v, e] : m)
        if (e != 0) k.push_back({v, e});
      return k;
    };
    // Gives the exponent of the term's first factor through p and tells whether that factor is
    // variable 2, the one the cut applies to.
    auto lead = [&](int t, int& p) {
      p = S.iexp[S.itb[t]];
      return S.ivar[S.itb[t]] == 2;
    };
    std::map<Key, int> ref;
    for (int i = S.isb[O.a]; i <= S.ise[O.a]; ++i) {
      for (int j = S.isb[O.b]; j <= S.ise[O.b]; ++j) {
        int pi, pj;
        // This mirrors the cut in mult: with maxe = 3, e^2 times e^2 is left out because 4 > 3.
        // The order of the conditions matters, since pi and pj have values only after their lead
        // calls.
        if (lead(i, pi) && lead(j, pj) && pi + pj > S.maxe) continue;
        Key k;
        std::map<int, int> m;
        for (auto [v, e] : key_of(i)) m[v] += e;
        for (auto [v, e] : key_of(j)) m[v] += e;
        for (auto [v, e] : m)
          if (e != 0) k.push_back({v, e});
        // Several pairs can give the same key, so the products are added up here just as mult
        // merges like terms.
        ref[k] += std::stoi(ctext(S.cf[i])) * std::stoi(ctext(S.cf[j]));
      }
    }
    std::erase_if(ref, [](const auto& p) { return p.second == 0; });
    // A sum that has cancelled completely is still held as one constant term with coefficient 0,
    // so the reference needs the same entry.
    if (ref.empty()) ref[{}] = 0;
    // The round's own maxe is passed on, because the default argument would replace it with 9999
    // and the product would no longer match the cut reference.
    product(O, S.maxe);
    std::map<Key, int> got;
    for (int t = S.isb[1]; t <= S.ise[1]; ++t) {
      // Plain assignment is deliberate: if like terms were left unmerged, the later one would
      // replace the earlier and the comparison with ref could show it.
      got[key_of(t)] = std::stoi(ctext(S.cf[t]));
      if (t > S.isb[1]) {
        EXPECT_EQ(zyp::cmptrm(S, t - 1, t), 1) << "round " << round;
      }
    }
    EXPECT_EQ(got, ref) << "round " << round;
  }
}

// ---------------------------------------------------------------- prodtm, prodts

TEST(Prodtm, LeftOnlySkipAndMerge) {
  Vars V;
  State& S = *V.S;
  auto [l, r] = terms(S, {{q(1), {{V.x, 1}, {V.y, 1}, {V.z, 1}}}, {q(1), {{V.y, 2}}}});
  zyp::KProd& kp = S.kp;
  // New terms are merged into the range that starts at ptb, so it must point just above the
  // present terms. The fields stay set between calls, and the test changes only those it needs.
  kp.ptb = S.nt + 1;
  kp.lfb = S.itb[l];
  kp.lfe = S.ite[l];
  kp.lskip = S.itb[l] + 1;   // leave y out
  // With rfb = 0 there are no right factors, and the product is the left term without its skipped
  // factor, times the given coefficient.
  kp.rfb = 0;
  zyp::prodtm(S, q(2));
  EXPECT_EQ(ttext(S, S.nt), "2 x z");
  kp.rfb = S.itb[r];
  kp.rfe = S.ite[r];
  zyp::prodtm(S, q(3));
  // lskip still holds, so y comes from the right operand alone: x z times y^2, with coefficient 3.
  EXPECT_EQ(rtext(S, kp.ptb, S.nt), "2 x z + 3 x y^2 z");
  const int nt = S.nt, top = S.itetop;
  zyp::prodtm(S, q(0));        // coefficient 0: nothing
  EXPECT_EQ(S.nt, nt);
  zyp::prodtm(S, q(4));        // like the first: merged, the new term given up
  EXPECT_EQ(S.nt, nt);
  EXPECT_EQ(S.itetop, top);
  EXPECT_EQ(rtext(S, kp.ptb, S.nt), "2 x z + 7 x y^2 z");
}

TEST(Prodts, RightFactorsFromTheScratchStore) {
  Vars V;
  State& S = *V.S;
  const int l = term(S, q(1), {{V.x, 2}, {V.z, 1}});
  // Slots 1 to 2 hold x^-2 y. Against the left x^2 z the x cancels, and y is merged in ahead of z.
  S.ivart[1] = V.x;
  S.iexpt[1] = -2;
  S.ivart[2] = V.y;
  S.iexpt[2] = 1;
  zyp::KProd& kp = S.kp;
  kp = {S.itb[l], S.ite[l], 1, 2, S.nt + 1, 0};
  zyp::prodts(S, q(5));
  EXPECT_EQ(ttext(S, S.nt), "5 y z");
  // The right side is now x^-2 y^0 z^-1, which cancels both left factors and adds none of its own.
  S.iexpt[2] = 0;
  S.ivart[3] = V.z;
  S.iexpt[3] = -1;
  kp.rfe = 3;
  zyp::prodts(S, q(1));        // everything cancels: the constant factor
  // The constant sorts before 5 y z, so it is found at ptb and no longer at nt.
  EXPECT_EQ(ttext(S, kp.ptb), "1 e^0");
}

TEST(Prodtm, Limits) {
  Vars V;
  State& S = *V.S;
  const int l = term(S, q(1), {{V.x, 30000}});
  const int r = term(S, q(1), {{V.x, 30000}, {V.y, 1}});
  zyp::KProd& kp = S.kp;
  kp = {S.itb[l], S.ite[l], S.itb[r], S.ite[r], S.nt + 1, 0};
  // 30000 + 30000 = 60000 does not fit a signed 16-bit exponent, whose largest value is 32767.
  EXPECT_TRUE(bombs_with(S, zyp::tag::expo16, [&] { zyp::prodtm(S, q(1)); }));
  Vars W;
  State& R = *W.S;
  const int a = term(R, q(1), {{W.x, 1}, {W.y, 1}, {W.z, 1}});
  // Only one factor slot is left below the capacity, while the product needs three.
  R.itetop = zyp::kDefaultCaps.ntot - 1;
  R.kp = {R.itb[a], R.ite[a], 0, 0, R.nt + 1, 0};
  EXPECT_TRUE(bombs_with(R, zyp::tag::NTOT, [&] { zyp::prodtm(R, q(1)); }));
  // The slot past the capacity is still 0, so the report came before anything was written there.
  EXPECT_EQ(R.ivar[zyp::kDefaultCaps.ntot + 1], 0);
}

// ---------------------------------------------------------------- addsum

std::string added(Ops& O, std::initializer_list<T> A, std::initializer_list<T> B, Coef m) {
  State& S = *O.S;
  define(S, O.a, A);
  define(S, O.b, B);
  // Both operands are read as text beforehand because addsum may change a coefficient of an
  // operand while it works and has to put it back. The result in c is a + m * b.
  const std::string a = stext(S, O.a), b = stext(S, O.b);
  zyp::addsum(S, O.a, O.b, m, O.c);
  EXPECT_EQ(stext(S, O.a), a);
  EXPECT_EQ(stext(S, O.b), b);
  EXPECT_EQ(zyp::check_store(S), "");
  return stext(S, O.c);
}

TEST(Addsum, MergesRuns) {
  struct Case {
    const char* what;
    std::function<std::string(Ops&)> run;
    const char* want;
  } cases[] = {
      {"like pair at the start", [](Ops& O) {
         return added(O, {{q(1), {{O.x, 1}}}}, {{q(2), {{O.x, 1}}}}, q(1));
       }, "3 x"},
      {"A-run ending in a like term", [](Ops& O) {
         return added(O, {{q(1), {}}, {q(1), {{O.x, 1}}}}, {{q(1), {{O.x, 1}}}, {q(1), {{O.x, 2}}}}, q(1));
       }, "1 e^0 + 2 x + 1 x^2"},
      {"B-run ending in a like term", [](Ops& O) {
         return added(O, {{q(1), {{O.x, 1}}}, {q(1), {{O.x, 3}}}}, {{q(1), {}}, {q(1), {{O.x, 1}}}}, q(1));
       }, "1 e^0 + 2 x + 1 x^3"},
      {"B-run like term cancels", [](Ops& O) {
         return added(O, {{q(1), {{O.x, 1}}}, {q(1), {{O.x, 3}}}}, {{q(1), {}}, {q(1), {{O.x, 1}}}}, q(-1));
       }, "-1 e^0 + 1 x^3"},
      {"like term found by bisection in B", [](Ops& O) {
         return added(O, {{q(1), {{O.x, 3}}}},
                      {{q(1), {}}, {q(1), {{O.x, 1}}}, {q(1), {{O.x, 2}}}, {q(1), {{O.x, 3}}}, {q(1), {{O.x, 4}}}}, q(1));
       }, "1 e^0 + 1 x + 1 x^2 + 2 x^3 + 1 x^4"},
      {"like term found by bisection in A", [](Ops& O) {
         return added(O, {{q(1), {}}, {q(1), {{O.x, 1}}}, {q(1), {{O.x, 2}}}, {q(1), {{O.x, 3}}}, {q(1), {{O.x, 4}}}},
                      {{q(5), {{O.x, 2}}}}, q(-1));
       }, "1 e^0 + 1 x + -4 x^2 + 1 x^3 + 1 x^4"},
      {"interleaved runs", [](Ops& O) {
         return added(O, {{q(1), {}}, {q(2), {{O.x, 2}}}, {q(3), {{O.x, 4}}}, {q(4), {{O.x, 6}}}},
                      {{q(5), {{O.x, 1}}}, {q(6), {{O.x, 3}}}, {q(7), {{O.x, 5}}}}, q(1));
       }, "1 e^0 + 5 x + 2 x^2 + 6 x^3 + 3 x^4 + 7 x^5 + 4 x^6"},
      {"B entirely before A", [](Ops& O) {
         return added(O, {{q(1), {{O.x, 5}}}}, {{q(1), {}}, {q(1), {{O.x, 1}}}}, q(-1));
       }, "-1 e^0 + -1 x + 1 x^5"},
      {"rational multiplier folded into a B-run", [](Ops& O) {
         // The whole run of b is scaled by -2/3. Folding a's x into it means 1 + 1 / (-2/3) =
         // -1/2, and -1/2 times -2/3 gives 1/3.
         return added(O, {{q(1), {{O.x, 1}}}}, {{q(1), {}}, {q(1), {{O.x, 1}}}}, q(-2, 3));
       }, "-2/3 e^0 + 1/3 x"},
      {"rational multiplier folded into an A-run", [](Ops& O) {
         // Here the like term closes a run of a, which is not scaled, so b's share is multiplied
         // first: 1 + 2/3 = 5/3.
         return added(O, {{q(1), {}}, {q(1), {{O.x, 1}}}}, {{q(1), {{O.x, 1}}}}, q(2, 3));
       }, "1 e^0 + 5/3 x"},
  };
  for (const Case& c : cases) {
    Ops O;
    EXPECT_EQ(c.run(O), c.want) << c.what;
  }
}

TEST(Addsum, OperandsCutAtMaxe) {
  Ops O;
  State& S = *O.S;
  define(S, O.a, {{q(1), {}}, {q(1), {{O.e, 1}}}, {q(1), {{O.e, 3}}}, {q(1), {{O.e, 4}}}});
  define(S, O.b, {{q(2), {{O.e, 1}}}, {q(2), {{O.e, 5}}}});
  // Set only after the definitions, so the operands still hold e^3, e^4 and e^5. The sum leaves
  // them out and merges 1 + 2 = 3 for e.
  S.maxe = 2;
  zyp::addsum(S, O.a, O.b, q(1), O.c);
  EXPECT_EQ(stext(S, O.c), "1 e^0 + 3 e");
}

TEST(Addsum, TargetsAndCancellation) {
  Ops O;
  State& S = *O.S;
  define(S, O.a, {{q(2), {{O.y, 1}}}, {q(1), {{O.x, 1}}}});
  // Both operands are the same stored sum here. Everything cancels, the result is the constant 0,
  // and the operand must come through unharmed.
  zyp::addsum(S, O.a, O.a, q(-1), O.c);
  EXPECT_EQ(stext(S, O.c), "0 e^0");
  EXPECT_EQ(stext(S, O.a), "2 y + 1 x");
  // R = B = variable 1 accumulates into the scratch sum.
  define(S, 1, {{q(5), {{O.z, 1}}}});
  zyp::addsum(S, O.a, 1, q(1), 1);
  EXPECT_EQ(stext(S, 1), "5 z + 2 y + 1 x");
  // A second call adds to what the first left: y goes from 2 to 4 and x from 1 to 2, while z,
  // absent from a, stays at 5.
  zyp::addsum(S, O.a, 1, q(1), 1);
  EXPECT_EQ(stext(S, 1), "5 z + 4 y + 2 x");
  // R = A replaces A.
  zyp::addsum(S, O.a, O.a, q(1), O.a);
  EXPECT_EQ(stext(S, O.a), "4 y + 2 x");
  EXPECT_EQ(zyp::check_store(S), "");
}

TEST(Addsum, OperandWithoutSumStopsBeforeReadingTerms) {
  Ops O;
  State& S = *O.S;
  define(S, O.a, {{q(1), {{O.x, 1}}}});
  const int nt = S.nt;
  // b has a name but no sum. It is tried in both operand places, and the unchanged nt shows that
  // no term was appended before the report.
  EXPECT_TRUE(bombs_with(S, zyp::tag::copyt2, [&] { zyp::addsum(S, O.a, O.b, q(1), O.c); }));
  EXPECT_TRUE(bombs_with(S, zyp::tag::copyt2, [&] { zyp::addsum(S, O.b, O.a, q(1), O.c); }));
  EXPECT_EQ(S.nt, nt);
}

// Random canonical operands against a term-by-term reference.
TEST(Addsum, RandomSumsMatchAReference) {
  using Key = std::vector<std::pair<int, int>>;
  std::mt19937 rng(4242);
  for (int round = 0; round < 300; ++round) {
    Ops O;
    State& S = *O.S;
    const int vars[] = {O.e, O.x, O.y};
    std::map<Key, int> ref;
    const int m = rng() % 2 ? 1 : -1;
    for (int w : {O.a, O.b}) {
      const int first = S.nt + 1;
      // Up to 25 raw terms over three variables give long runs from one operand as well as many
      // like terms.
      const int n = 1 + static_cast<int>(rng() % 25);
      for (int i = 0; i < n; ++i) {
        const int top = S.itetop;
        zyp::newtrm(S);
        S.cf[S.nt] = q(1 + static_cast<int>(rng() % 3));
        S.itb[S.nt] = top + 1;
        int k = top;
        for (int f = 0, nf = 1 + static_cast<int>(rng() % 2); f < nf; ++f) {
          ++k;
          S.ivar[k] = vars[rng() % 3];
          S.iexp[k] = static_cast<int>(rng() % 4);
        }
        zyp::settop(S, k);
      }
      zyp::defsum(S, 1, first, S.nt);
      zyp::order(S, 1);
      zyp::setsum(S, w);
      for (int t = S.isb[w]; t <= S.ise[w]; ++t) {
        // Unlike key_of in the product test, this takes the factors in stored order. That works
        // because order has already brought them into one canonical sequence with repeated
        // variables merged.
        Key key;
        for (int s = S.itb[t]; s <= S.ite[t]; ++s)
          if (S.iexp[s] != 0) key.push_back({S.ivar[s], S.iexp[s]});
        // Terms of b enter with the multiplier, so ref holds a + m * b directly.
        ref[key] += std::stoi(ctext(S.cf[t])) * (w == O.b ? m : 1);
      }
    }
    std::erase_if(ref, [](const auto& p) { return p.second == 0; });
    if (ref.empty()) ref[{}] = 0;
    zyp::addsum(S, O.a, O.b, q(m), O.c);
    std::map<Key, int> got;
    for (int t = S.isb[O.c]; t <= S.ise[O.c]; ++t) {
      Key key;
      for (int s = S.itb[t]; s <= S.ite[t]; ++s)
        if (S.iexp[s] != 0) key.push_back({S.ivar[s], S.iexp[s]});
      got[key] = std::stoi(ctext(S.cf[t]));
      if (t > S.isb[O.c]) {
        EXPECT_EQ(zyp::cmptrm(S, t - 1, t), 1) << "round " << round;
      }
    }
    // Equal maps mean the same terms and coefficients; the order of the terms is covered by the
    // cmptrm check above, since a map would hide it.
    EXPECT_EQ(got, ref) << "round " << round;
    EXPECT_EQ(zyp::check_store(S), "") << "round " << round;
  }
}

}  // namespace
