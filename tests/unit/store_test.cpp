// Term store, compaction, registry and store check on hand-made stores.
#include <functional>

#include "algebra/algebra.h"
#include "read/read.h"
#include "store/internal.h"
#include "command/command.h"
#include "store/store.h"
#include "store_fixture.h"

using namespace storetest;
constexpr int NTERMT = zyp::kDefaultCaps.nterm / 2;
constexpr int NTOT = zyp::kDefaultCaps.ntot;

namespace {

// Texts of the terms lo..hi, for checks on raw ranges.
std::string range(const State& S, int lo, int hi) { return rtext(S, lo, hi); }

// ---------------------------------------------------------------- deltrm, movtrm

TEST(Deltrm, ShiftsLaterTermsDownAndLeavesSlots) {
  Vars V;
  State& S = *V.S;
  auto [a, d] = terms(S, {{q(1), {{V.x, 1}}}, {q(2), {{V.y, 1}}}, {q(3), {{V.z, 1}}}, {q(4), {}}});
  const int slotC = S.itb[a + 2];
  int n = d;
  zyp::deltrm(S, a + 1, n);
  EXPECT_EQ(n, d - 1);
  EXPECT_EQ(range(S, a, n), "1 x + 3 z + 4 e^0");
  EXPECT_EQ(S.itb[a + 1], slotC);            // the term moved, its slots did not
  EXPECT_EQ(S.ivar[slotC], V.z);
  EXPECT_EQ(ttext(S, d), "4 e^0");           // the old last place keeps its copy
  zyp::deltrm(S, n, n);                      // the last term: only n drops
  EXPECT_EQ(n, d - 2);
  EXPECT_EQ(range(S, a, n), "1 x + 3 z");
}

TEST(Movtrm, MovesATermAcrossTheRange) {
  struct Case {
    int from, to;
    const char* want;
  } cases[] = {
      {3, 0, "4 z + 1 x + 2 y + 3 z^2"},  // movtrm(5, 2) on A B C D gives D A B C
      {0, 3, "2 y + 3 z^2 + 4 z + 1 x"},  // movtrm(2, 5) gives B C D A
      {1, 1, "1 x + 2 y + 3 z^2 + 4 z"},
      {2, 1, "1 x + 3 z^2 + 2 y + 4 z"},
  };
  for (const Case& c : cases) {
    Vars V;
    State& S = *V.S;
    auto [a, d] = terms(S, {{q(1), {{V.x, 1}}}, {q(2), {{V.y, 1}}}, {q(3), {{V.z, 2}}}, {q(4), {{V.z, 1}}}});
    const int top = S.itetop;
    zyp::movtrm(S, a + c.from, a + c.to);
    EXPECT_EQ(range(S, a, d), c.want) << c.from << " -> " << c.to;
    EXPECT_EQ(S.itetop, top);
  }
}

// ---------------------------------------------------------------- copyt, cpysum

TEST(Copyt, ScalesEachCopy) {
  struct Case {
    Coef f;
    const char* want;
  } cases[] = {
      {q(1), "1/2 x + 3 y + -5/7 e^0"},
      {q(-1), "-1/2 x + -3 y + 5/7 e^0"},
      {q(2, 4), "1/4 x + 3/2 y + -5/14 e^0"},
  };
  for (const Case& c : cases) {
    Vars V;
    State& S = *V.S;
    auto [a, b] = terms(S, {{q(1, 2), {{V.x, 1}}}, {q(3), {{V.y, 1}}}, {q(-5, 7), {}}});
    zyp::copyt(S, a, b, c.f);
    ASSERT_EQ(S.nt, b + 3);
    EXPECT_EQ(range(S, b + 1, S.nt), c.want);
    EXPECT_EQ(range(S, a, b), "1/2 x + 3 y + -5/7 e^0");   // sources unchanged
    EXPECT_EQ(S.itb[b + 1], S.ite[b] + 1);                 // copies start at the top
    EXPECT_EQ(S.itetop, S.ite[S.nt]);
  }
}

TEST(Copyt, SkipsOnlyTermsLeadingWithAPowerAboveMaxe) {
  Vars V;
  State& S = *V.S;
  S.maxe = 2;
  auto [a, b] = terms(S, {{q(1), {{V.e, 3}, {V.x, 1}}},
                          {q(2), {{V.e, 2}, {V.x, 1}}},
                          {q(3), {{V.x, 1}, {V.e, 5}}},    // e is not the first factor
                          {q(4), {}}});
  zyp::copyt(S, a, b, q(1));
  EXPECT_EQ(range(S, b + 1, S.nt), "2 e^2 x + 3 x e^5 + 4 e^0");
}

TEST(Copyt, RangeChecks) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(1), {{V.y, 1}}}});
  const int nt = S.nt;
  zyp::copyt(S, 3, 2, q(1));                // empty range: nothing
  zyp::copyt(S, 0, -1, q(1));
  EXPECT_EQ(S.nt, nt);
  EXPECT_TRUE(bombs_with(S, zyp::tag::copyt2, [&] { zyp::copyt(S, 0, 0, q(1)); }));
  EXPECT_TRUE(bombs_with(S, zyp::tag::copyt2, [&] { zyp::copyt(S, 1, S.nt + 1, q(1)); }));
}

TEST(Copyt, StopsAtNtotBeforeWritingBeyondIt) {
  Vars V;
  State& S = *V.S;
  const int a = terms(S, {{q(1), {{V.x, 1}, {V.y, 1}, {V.z, 1}}}}).first;
  S.itetop = NTOT - 1;   // as if the store below were full
  EXPECT_TRUE(bombs_with(S, zyp::tag::NTOT, [&] { zyp::copyt(S, a, a, q(1)); }));
  EXPECT_EQ(S.ivar[NTOT], V.x);
  EXPECT_EQ(S.ivar[NTOT + 1], 0);   // nothing written past the capacity
}

TEST(Cpysum, CopiesAndRegisters) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(2), {{V.e, 1}}}, {q(3), {{V.z, 2}}}});
  zyp::cpysum(S, V.x, V.y);
  EXPECT_EQ(stext(S, V.y), "2 e + 3 z^2");
  EXPECT_EQ(stext(S, V.x), "2 e + 3 z^2");
  EXPECT_EQ(S.ios[V.y], S.ns);
  EXPECT_EQ(zyp::check_store(S), "");
}

TEST(Cpysum, EverythingTruncatedGivesTheZeroSum) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(2), {{V.e, 4}}}, {q(3), {{V.e, 5}}}});
  S.maxe = 3;
  zyp::cpysum(S, V.x, V.y);
  EXPECT_EQ(stext(S, V.y), "0 e^0");
}

TEST(Cpysum, SourceWithoutSumStops) {
  Vars V;
  State& S = *V.S;
  EXPECT_TRUE(bombs_with(S, zyp::tag::copyt2, [&] { zyp::cpysum(S, V.x, V.y); }));
}

// ---------------------------------------------------------------- count

void set_line(State& S, const std::string& text) {
  for (int i = 1; i <= zyp::NCOL; ++i)
    S.cline[i] = i <= static_cast<int>(text.size()) ? text[i - 1] : ' ';
}

TEST(Count, TargetReceivesTheNumberOfTerms) {
  struct Case {
    const char* line;
    const char* want;   // text of n, or the tag of the report
    bool fails;
  } cases[] = {
      {"count n f", "3 e^0", false},
      {"count n of the terms of f", "3 e^0", false},
      {"count n = f", "3 e^0", false},
      {"count n=f", "3 e^0", false},   // no blank before the last word
      {"count n z", "1 e^0", false},   // z holds the zero sum
      {"count n", zyp::tag::count1, true},
      {"count n w", zyp::tag::count2, true},
  };
  for (const Case& c : cases) {
    Vars V;
    State& S = *V.S;
    const int f = var(S, "f"), n = var(S, "n");
    var(S, "w");
    define(S, f, {{q(1), {}}, {q(2), {{V.x, 1}}}, {q(3), {{V.y, 1}}}});
    zyp::defsum(S, V.z, S.nt + 1, S.nt);
    set_line(S, c.line);
    if (c.fails) {
      EXPECT_TRUE(bombs_with(S, c.want, [&] { zyp::count(S); })) << c.line;
      continue;
    }
    zyp::count(S);
    EXPECT_EQ(stext(S, n), c.want) << c.line;
    EXPECT_EQ(S.ios[n], S.ns) << c.line;
    EXPECT_EQ(zyp::check_store(S), "") << c.line;
  }
}

TEST(Count, ReplacesAnExistingSumInPlace) {
  Vars V;
  State& S = *V.S;
  const int f = var(S, "f"), g = var(S, "g");
  define(S, f, {{q(1), {}}, {q(2), {{V.x, 1}}}, {q(3), {{V.y, 1}}}});
  define(S, g, {{q(4), {{V.x, 2}}}});
  const int pos = S.ios[f];
  set_line(S, "count f g");
  zyp::count(S);
  EXPECT_EQ(stext(S, f), "1 e^0");
  EXPECT_EQ(S.ios[f], pos);          // keeps its position
  EXPECT_EQ(stext(S, g), "4 x^2");   // packed down over f's freed terms
  EXPECT_EQ(S.isb[g], S.ise[f] + 1);
  EXPECT_EQ(S.nt, S.ise[g]);
  EXPECT_EQ(zyp::check_store(S), "");
  set_line(S, "count g f");          // one term, one factor: rewritten in place
  const int nt = S.nt, top = S.itetop;
  zyp::count(S);
  EXPECT_EQ(stext(S, g), "1 e^0");
  EXPECT_EQ(S.nt, nt);
  EXPECT_EQ(S.itetop, top);
}

// ---------------------------------------------------------------- pack

TEST(Pack, NothingOutOfPlaceOnlyDropsScratchAboveTheLastSum) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(2), {{V.y, 1}}}});
  const int nt = S.nt, top = S.itetop;
  terms(S, {{q(5), {{V.z, 1}}}, {q(6), {}}});
  S.minios = 9999;
  zyp::pack(S);
  EXPECT_EQ(S.nt, nt);
  EXPECT_EQ(S.itetop, top);
  EXPECT_EQ(S.minios, S.ns + 1);
}

TEST(Pack, DropsZeroTermsAndZeroPowers) {
  struct Case {
    std::function<void(Vars&)> build;
    const char* want;
  };
  const Case cases[] = {
      {[](Vars& V) {
         define(*V.S, V.x, {{q(0), {{V.y, 1}}}, {q(2), {{V.y, 0}, {V.z, 1}}},
                            {q(3), {{V.y, 0}, {V.z, 0}}}, {q(4), {{V.z, 0}, {V.e, 2}, {V.y, 0}, {V.e, 1}}}});
       },
       "2 z + 3 e^0 + 4 e^2 e"},
      {[](Vars& V) { define(*V.S, V.x, {{q(0), {{V.y, 1}}}, {q(0), {}}}); }, "0 e^0"},
      {[](Vars& V) { define(*V.S, V.x, {{q(7), {{V.y, 0}}}}); }, "7 e^0"},
  };
  for (const Case& c : cases) {
    Vars V;
    c.build(V);
    EXPECT_EQ(stext(*V.S, V.x), c.want);
    EXPECT_EQ(V.S->ite[V.S->nt], V.S->itetop);
  }
}

TEST(Pack, ScratchTermCapacity) {
  for (int n : {NTERMT, NTERMT + 1}) {
    for (bool with_zero : {false, true}) {
      Vars V;
      State& S = *V.S;
      const int first = S.nt + 1;
      for (int i = 0; i < n; ++i) term(S, q(1), {{V.x, i + 1}});
      if (with_zero) S.cf[first + 3] = q(0);   // zero terms do not count
      const bool fits = n - (with_zero ? 1 : 0) <= NTERMT;
      if (fits) {
        zyp::defsum(S, V.y, first, S.nt);
        EXPECT_EQ(S.ise[V.y] - S.isb[V.y] + 1, n - (with_zero ? 1 : 0));
        EXPECT_EQ(zyp::check_store(S), "");
      } else {
        EXPECT_TRUE(bombs_with(S, zyp::tag::NTERMT, [&] { zyp::defsum(S, V.y, first, S.nt); }));
      }
    }
  }
}

TEST(Pack, ScratchSlotCapacity) {
  Vars V;
  State& S = *V.S;
  const int first = S.nt + 1;
  // 1000 terms of 10 slots fill the scratch store exactly; one more slot stops.
  for (int i = 0; i < 1000; ++i) {
    term(S, q(1), {{V.x, i + 1}, {V.y, 1}, {V.z, 1}, {V.x, 1}, {V.y, 1},
                   {V.z, 1}, {V.x, 1}, {V.y, 1}, {V.z, 1}, {V.e, 1}});
  }
  term(S, q(1), {{V.z, 1}});
  EXPECT_TRUE(bombs_with(S, zyp::tag::NTOTT, [&] { zyp::defsum(S, V.y, first, S.nt); }));

  Vars W;
  State& R = *W.S;
  const int f2 = R.nt + 1;
  for (int i = 0; i < 1000; ++i) {
    term(R, q(1), {{W.x, i + 1}, {W.y, 1}, {W.z, 1}, {W.x, 1}, {W.y, 1},
                   {W.z, 1}, {W.x, 1}, {W.y, 1}, {W.z, 1}, {W.e, 1}});
  }
  term(R, q(1), {{W.z, 0}});   // a zero power takes no scratch slot of its own
  R.cf[f2] = q(0);             // and a zero term none at all
  term(R, q(1), {{W.z, 1}});
  zyp::defsum(R, W.y, f2, R.nt);
  EXPECT_EQ(R.ise[W.y] - R.isb[W.y] + 1, 1001);
}

TEST(Pack, TouchesOnlySumsFromMinios) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(1), {{V.y, 1}, {V.z, 0}}}});   // packed: z^0 dropped
  define(S, V.z, {{q(2), {{V.e, 1}}}});
  // Put a zero power back into x's term (it is the last slot of that term).
  const int t = S.isb[V.x];
  ASSERT_EQ(S.ite[t] - S.itb[t], 0);
  S.iexp[S.itb[t]] = 0;
  S.minios = S.ios[V.z];
  zyp::pack(S);
  EXPECT_EQ(stext(S, V.x), "1 y^0");   // below minios: untouched
  S.minios = S.ios[V.x];
  zyp::pack(S);
  EXPECT_EQ(stext(S, V.x), "1 e^0");
  EXPECT_EQ(stext(S, V.z), "2 e");
}

TEST(Pack, RegistryFaults) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(1), {{V.y, 1}}}});
  S.minios = 0;
  EXPECT_TRUE(bombs_with(S, zyp::tag::pack4, [&] { zyp::pack(S); }));
  S.minios = S.ns;
  S.iosi[S.ns] = 0;
  EXPECT_TRUE(bombs_with(S, zyp::tag::pack6, [&] { zyp::pack(S); }));
}

// ---------------------------------------------------------------- registry

TEST(Defsum, EmptyRangeAtTheTopGivesTheZeroSum) {
  Vars V;
  State& S = *V.S;
  zyp::defsum(S, V.x, S.nt + 1, S.nt);
  EXPECT_EQ(stext(S, V.x), "0 e^0");
  EXPECT_EQ(S.ios[V.x], 2);
  EXPECT_EQ(zyp::check_store(S), "");
}

TEST(Defsum, Faults) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(1), {{V.y, 1}}}, {q(2), {{V.z, 1}}}});
  define(S, V.y, {{q(3), {{V.z, 1}}}});
  EXPECT_TRUE(bombs_with(S, zyp::tag::defsum1, [&] { zyp::defsum(S, V.z, 3, 2); }));
  // a new sum on terms of an existing one
  EXPECT_TRUE(bombs_with(S, zyp::tag::defsum3, [&] { zyp::defsum(S, V.z, S.isb[V.x], S.ise[V.x]); }));
  // x moved to the end on a range that is not above the last sum
  EXPECT_TRUE(bombs_with(S, zyp::tag::defsum2,
                         [&] { zyp::defsum(S, V.x, S.isb[V.y], S.ise[V.y]); }));
}

TEST(Defsum, RedefiningMovesToTheEndOrKeepsThePosition) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(1), {{V.e, 1}}}, {q(2), {{V.e, 2}}}});
  define(S, V.y, {{q(3), {}}});
  define(S, V.z, {{q(4), {}}});
  ASSERT_EQ(S.ns, 4);
  // A range inside the old one keeps the position.
  zyp::defsum(S, V.x, S.isb[V.x] + 1, S.ise[V.x]);
  EXPECT_EQ(S.ios[V.x], 2);
  EXPECT_EQ(stext(S, V.x), "2 e^2");
  EXPECT_EQ(zyp::check_store(S), "");
  // New terms for x move it to the end; y and z keep their order.
  define(S, V.x, {{q(5), {{V.e, 1}}}});
  EXPECT_EQ(S.iosi[1], 1);
  EXPECT_EQ(S.iosi[2], V.y);
  EXPECT_EQ(S.iosi[3], V.z);
  EXPECT_EQ(S.iosi[4], V.x);
  for (int k = 1; k <= S.ns; ++k) EXPECT_EQ(S.ios[S.iosi[k]], k);
  EXPECT_EQ(stext(S, V.x), "5 e");
  EXPECT_EQ(stext(S, V.y), "3 e^0");
  EXPECT_EQ(S.isb[V.y], 2);   // packed down over the freed terms
  EXPECT_EQ(zyp::check_store(S), "");
  // The last sum takes a range above its start without moving.
  define(S, V.x, {{q(6), {}}});
  EXPECT_EQ(S.ios[V.x], 4);
  EXPECT_EQ(stext(S, V.x), "6 e^0");
}

TEST(Delsum, ClosesThePositionsUp) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(1), {}}});
  define(S, V.y, {{q(2), {{V.e, 1}}}});
  define(S, V.z, {{q(3), {}}});
  // no sum: nothing happens, not even a compaction
  const int w = var(S, "w");
  terms(S, {{q(9), {}}});
  const int nt = S.nt, minios = S.minios;
  zyp::delsum(S, w);
  EXPECT_EQ(S.nt, nt);
  EXPECT_EQ(S.minios, minios);
  zyp::delsum(S, V.y);
  EXPECT_EQ(S.ns, 3);
  EXPECT_EQ(S.iosi[2], V.x);
  EXPECT_EQ(S.iosi[3], V.z);
  EXPECT_EQ(S.iosi[4], 0);
  EXPECT_EQ(S.ios[V.z], 3);
  EXPECT_EQ(S.ios[V.y], 0);
  EXPECT_EQ(S.isb[V.y], 0);
  EXPECT_EQ(S.ise[V.y], 0);
  EXPECT_EQ(stext(S, V.z), "3 e^0");
  EXPECT_EQ(S.nt, 3);   // start-up term, x, z
  EXPECT_EQ(zyp::check_store(S), "");
  S.ios[V.z] = 0;
  EXPECT_TRUE(bombs_with(S, zyp::tag::delsum1, [&] { zyp::delsum(S, V.z); }));
}

TEST(Setsum, TargetWithoutSum) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(1), {}}});
  define(S, 1, {{q(2), {{V.e, 1}}}, {q(3), {{V.z, 1}}}});   // scratch sum, moved last
  const int p1 = S.ios[1];
  zyp::setsum(S, V.y);
  EXPECT_EQ(S.ios[V.y], p1);
  EXPECT_EQ(stext(S, V.y), "2 e + 3 z");
  EXPECT_EQ(S.ios[1], S.ns);
  EXPECT_EQ(S.ns, p1 + 1);
  EXPECT_EQ(stext(S, 1), "0 e^0");
  EXPECT_EQ(zyp::check_store(S), "");
}

TEST(Setsum, TargetWithSumLeavesAPlaceholderAtItsPosition) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(4), {{V.e, 2}, {V.z, 1}}}, {q(5), {}}});
  define(S, V.y, {{q(6), {}}});
  define(S, 1, {{q(7), {{V.z, 1}}}});
  ASSERT_EQ(S.iosi[1], V.x);
  zyp::setsum(S, V.x);
  EXPECT_EQ(S.iosi[1], 1);
  EXPECT_EQ(S.iosi[2], V.y);
  EXPECT_EQ(S.iosi[3], V.x);
  EXPECT_EQ(stext(S, 1), "4 e^2");     // first factor of x's first term
  EXPECT_EQ(stext(S, V.x), "7 z");
  EXPECT_EQ(stext(S, V.y), "6 e^0");
  EXPECT_EQ(zyp::check_store(S), "");
}

TEST(Zerotm, AppendsTheZeroTermWithCapacityChecks) {
  Vars V;
  State& S = *V.S;
  const int top = S.itetop;
  zyp::zerotm(S);
  EXPECT_EQ(ttext(S, S.nt), "0 e^0");
  EXPECT_EQ(S.itb[S.nt], top + 1);
  EXPECT_EQ(S.itetop, top + 1);
  S.nt = S.maxnt = zyp::kDefaultCaps.nterm;
  EXPECT_TRUE(bombs_with(S, zyp::tag::NTERM, [&] { zyp::zerotm(S); }));
}

// ---------------------------------------------------------------- store check

TEST(CheckStore, HoldsAtStartUpAndAfterRegistryChanges) {
  Vars V;
  EXPECT_EQ(zyp::check_store(*V.S), "");   // the start-up placeholder is exempt
  define(*V.S, V.x, {{q(1), {{V.y, 1}}}});
  EXPECT_EQ(zyp::check_store(*V.S), "");
  // y receives a sum after x was built from it: x keeps the factor y.
  define(*V.S, V.y, {{q(5), {{V.e, 1}}}});
  EXPECT_EQ(zyp::check_store(*V.S), "");
}

TEST(CheckStore, CatchesBrokenStores) {
  struct Case {
    const char* what;
    std::function<void(Vars&)> breakit;
    const char* want;   // part of the description
  };
  // Store: ? at 1 (start-up), x = 2 z w^-1 + 3 e^0 + 4 w at 2, y = 5 e at 3.
  const Case cases[] = {
      {"position table", [](Vars& V) { V.S->ios[V.x] = 3; }, "ios(iosi)"},
      {"sum without position", [](Vars& V) { V.S->isb[V.z] = 2; }, "sum without a position"},
      {"position without sum", [](Vars& V) { V.S->isb[V.y] = 0; }, "without a sum"},
      {"range past nt", [](Vars& V) { V.S->ise[V.y] = V.S->nt + 1; }, "term range"},
      {"slot past itetop", [](Vars& V) { V.S->ite[V.S->isb[V.x]] = zyp::kDefaultCaps.ntot + 5; }, "outside 1..itetop"},
      {"factor gap", [](Vars& V) { V.S->ise[V.x] -= 1; }, "factor gap"},
      {"itb > ite", [](Vars& V) { auto& S = *V.S; S.ite[S.isb[V.x]] = S.itb[S.isb[V.x]] - 1; }, "itb > ite"},
      {"zero with factors", [](Vars& V) { V.S->cf[V.S->isb[V.x]] = q(0); }, "zero coefficient"},
      {"factor of ?", [](Vars& V) { auto& S = *V.S; S.ivar[S.itb[S.isb[V.x]]] = 1; }, "variable 1"},
      {"no such variable", [](Vars& V) { auto& S = *V.S; S.ivar[S.itb[S.isb[V.x]]] = 99; }, "names no variable"},
      {"inner zero power", [](Vars& V) { auto& S = *V.S; S.iexp[S.ite[S.isb[V.x]]] = 0; }, "has exponent 0"},
      {"factor order", [](Vars& V) { auto& S = *V.S; S.ivar[S.ite[S.isb[V.x]]] = V.z; }, "variable order"},
      {"nt above the last sum", [](Vars& V) { auto& S = *V.S; zyp::zerotm(S); }, "nt is"},
      {"itetop above the last sum", [](Vars& V) { V.S->itetop += 1; }, "itetop is"},
      {"zero term in a packed sum", [](Vars& V) { auto& S = *V.S; S.cf[S.isb[V.x] + 1] = q(0); }, "zero term"},
      {"lone zero power", [](Vars& V) { auto& S = *V.S; S.iexp[S.itb[S.ise[V.x]]] = 0; }, "zero power"},
      {"terms not back to back", [](Vars& V) {
         auto& S = *V.S;   // x one term shorter, its factor slots given up too
         S.ise[V.x] -= 1;
         S.itb[S.isb[V.y]] = S.ite[S.ise[V.x]] + 1;
         S.ite[S.isb[V.y]] = S.itb[S.isb[V.y]];
         S.itetop = S.ite[S.nt];
       }, "not back to back"},
  };
  for (const Case& c : cases) {
    Vars V;
    const int w = var(*V.S, "w");
    define(*V.S, V.x, {{q(2), {{V.z, 1}, {w, -1}}}, {q(3), {}}, {q(4), {{w, 1}}}});
    define(*V.S, V.y, {{q(5), {{V.e, 1}}}});
    ASSERT_EQ(zyp::check_store(*V.S), "");
    c.breakit(V);
    const std::string got = zyp::check_store(*V.S);
    EXPECT_NE(got.find(c.want), std::string::npos) << c.what << ": got [" << got << "]";
  }
}

TEST(CheckStore, PackedRulesApplyOnlyBelowMinios) {
  Vars V;
  State& S = *V.S;
  define(S, V.x, {{q(1), {{V.z, 1}}}});
  define(S, V.y, {{q(2), {}}, {q(3), {{V.z, 1}}}});
  S.cf[S.isb[V.y]] = q(0);          // a zero term, as a merge leaves it
  EXPECT_NE(zyp::check_store(S), "");
  S.minios = S.ios[V.y];            // not yet packed: allowed
  EXPECT_EQ(zyp::check_store(S), "");
  S.isb[V.y] = S.ise[V.x];          // but it must lie above the sums below it
  EXPECT_NE(zyp::check_store(S), "");
}

}  // namespace
