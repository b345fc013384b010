// Substitution routines called directly on hand-made stores (the guards the
// command cannot reach, exact powers, the power cache) and the capacity
// reports of the power cache through whole scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "monitor/monitor.h"
#include "store/store.h"
#include "subst/internal.h"
#include "subst/subst.h"
#include "store_fixture.h"
#include "support.h"

namespace {

using namespace storetest;
namespace tag = zyp::tag;

// The terms of a sum as texts, and whether consecutive terms are in
// canonical order.
std::vector<std::string> term_texts(const State& S, int v) {
  std::vector<std::string> r;
  for (int t = S.isb[v]; t <= S.ise[v]; ++t) r.push_back(ttext(S, t));
  return r;
}

bool canonical(const State& S, int v) {
  for (int t = S.isb[v]; t < S.ise[v]; ++t)
    if (zyp::cmptrm(S, t, t + 1) != 1) return false;
  return true;
}

// The dispatch of the command picks the routine by the same sums these
// guards test, so only direct calls reach them.
TEST(SubstGuards, ReportsOfDirectCalls) {
  struct Case {
    const char* what;
    const char* tag;
    std::function<void(Vars&, int f, int g)> call;
  } cases[] = {
      {"subn for a variable with a sum", tag::subn2,
       [](Vars& V, int f, int g) { zyp::subn(*V.S, q(2), g, f); }},
      {"subn into a variable without a sum", tag::subn1,
       [](Vars& V, int, int) { zyp::subn(*V.S, q(2), V.x, V.z); }},
      {"subv with a replacement that has a sum", tag::subv2,
       [](Vars& V, int f, int g) { zyp::subv(*V.S, g, V.x, f); }},
      {"subv for a variable with a sum", tag::subv2,
       [](Vars& V, int f, int g) { zyp::subv(*V.S, V.y, g, f); }},
      {"subr with a pattern without a sum", tag::subr1,
       [](Vars& V, int f, int) { zyp::subr(*V.S, V.z, V.y, f); }},
      {"subr with a replacement that has a sum", tag::subr2,
       [](Vars& V, int f, int g) { zyp::subr(*V.S, f, g, f); }},
      {"subr into a variable without a sum", tag::subr4,
       [](Vars& V, int f, int) { zyp::subr(*V.S, f, V.y, V.z); }},
      {"subs of a variable without a sum", tag::subs1,
       [](Vars& V, int f, int) { zyp::subs(*V.S, V.z, V.x, f); }},
      {"subs into a variable without a sum", tag::subs1,
       [](Vars& V, int f, int) { zyp::subs(*V.S, f, V.x, V.z); }},
  };
  for (const Case& c : cases) {
    Vars V;
    const int f = var(*V.S, "f"), g = var(*V.S, "g");
    define(*V.S, f, {{q(1), {{V.x, 1}}}, {q(1), {{V.y, 1}}}});
    define(*V.S, g, {{q(2), {}}});
    EXPECT_TRUE(bombs_with(*V.S, c.tag, [&] { c.call(V, f, g); })) << c.what;
  }
}

// A number for a variable: exact powers of either sign, 0^0 = 1.
TEST(Subn, PowersOfTheNumber) {
  struct Case {
    const char* what;
    int n, d;
    int which;  // 0: x, 1: e
    const char* sum;
  } cases[] = {
      {"negative powers divide", 1, 2, 0, "5/8 e^0 + 12 y"},
      {"a fraction to a negative power", 2, 3, 0, "40/27 e^0 + 27/4 y"},
      {"zero for the truncation variable", 0, 1, 1, "3 e^0"},
  };
  for (const Case& c : cases) {
    Vars V;
    State& S = *V.S;
    const int f = var(S, "f");
    if (c.which == 0) {
      define(S, f, {{q(3), {{V.x, -2}, {V.y, 1}}}, {q(5), {{V.x, 3}}}});
      zyp::order(S, f);
      zyp::subn(S, q(c.n, c.d), V.x, f);
    } else {
      define(S, f, {{q(3), {}}, {q(2), {{V.e, 1}}}, {q(1), {{V.e, 1}, {V.x, 1}}}});
      zyp::subn(S, q(c.n, c.d), V.e, f);
    }
    EXPECT_EQ(stext(S, f), c.sum) << c.what;
    EXPECT_EQ(zyp::check_store(S), "") << c.what;
  }
}

TEST(Subn, ZeroToANegativePowerIsFatal) {
  Vars V;
  const int f = var(*V.S, "f");
  define(*V.S, f, {{q(1), {{V.x, 2}}}, {q(1), {{V.x, -1}}}});
  EXPECT_TRUE(bombs_with(*V.S, tag::subn3, [&] { zyp::subn(*V.S, q(0), V.x, f); }));
}

// Powers of a many-term sum requested out of order within one call: each
// power is formed once from the previous one and reused from the cache.
TEST(Subs, PowerCacheOutOfOrder) {
  struct Case {
    int maxe;
    std::vector<std::string> want;
  } cases[] = {
      {9999,
       {"1 e^0", "3 e", "3 e^2", "1 e^3",                              // x^3
        "1 y", "5 e y", "10 e^2 y", "10 e^3 y", "5 e^4 y", "1 e^5 y",  // y x^5
        "1 z", "2 e z", "1 e^2 z",                                     // z x^2
        "1 y z", "4 e y z", "6 e^2 y z", "4 e^3 y z", "1 e^4 y z"}},   // y z x^4
      {2,
       {"1 e^0", "3 e", "3 e^2", "1 y", "5 e y", "10 e^2 y", "1 z", "2 e z", "1 e^2 z",
        "1 y z", "4 e y z", "6 e^2 y z"}},
  };
  for (const Case& c : cases) {
    Vars V;
    State& S = *V.S;
    S.maxe = c.maxe;
    const int a = var(S, "a"), s = var(S, "s");
    define(S, a, {{q(1), {}}, {q(1), {{V.e, 1}}}});
    // Registered as given: the terms ask for x^3, x^5, x^2, x^4 in turn.
    define(S, s,
           {{q(1), {{V.x, 3}}},
            {q(1), {{V.x, 5}, {V.y, 1}}},
            {q(1), {{V.x, 2}, {V.z, 1}}},
            {q(1), {{V.x, 4}, {V.y, 1}, {V.z, 1}}}});
    zyp::subs(S, a, V.x, s);
    std::vector<std::string> got = term_texts(S, s), want = c.want;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "maxe " << c.maxe;
    EXPECT_TRUE(canonical(S, s)) << "maxe " << c.maxe;
    EXPECT_EQ(zyp::check_store(S), "");
  }
}

// The expansion of every defined variable stops at a fixed point.
TEST(Subsal, ExpandsUntilNoneIsLeft) {
  Vars V;
  State& S = *V.S;
  const int a = var(S, "a"), b = var(S, "b"), f = var(S, "f");
  define(S, a, {{q(2), {{V.y, 1}}}});
  define(S, b, {{q(1), {}}, {q(1), {{V.z, 1}}}});
  define(S, f, {{q(1), {{V.x, 1}, {a, 2}}}, {q(3), {{b, 2}}}});
  zyp::order(S, f);
  zyp::subsal(S, f);
  EXPECT_EQ(stext(S, f), "3 e^0 + 6 z + 3 z^2 + 4 x y^2");
  EXPECT_EQ(zyp::check_store(S), "");
}

// The expansion ends the run only where it could never end: a non-positive
// power of a many-term sum that outlives the truncation, or a substitution
// that leaves the sum as it was.
TEST(Subsal, EndlessExpansionsAreFatal) {
  {
    // w^-1 in a term beyond maxe: subs drops that term, the expansion ends.
    Vars V;
    State& S = *V.S;
    const int w = var(S, "w"), f = var(S, "f");
    define(S, f, {{q(1), {{V.x, 1}}}, {q(1), {{V.e, 3}, {w, -1}}}});
    define(S, w, {{q(1), {}}, {q(1), {{V.y, 1}}}});
    S.maxe = 2;
    zyp::subsal(S, f);
    EXPECT_EQ(stext(S, f), "1 x");
    EXPECT_EQ(zyp::check_store(S), "");
  }
  {
    // The same term within the truncation would be found again and again.
    Vars V;
    State& S = *V.S;
    const int w = var(S, "w"), f = var(S, "f");
    define(S, f, {{q(1), {{V.x, 1}}}, {q(1), {{V.e, 2}, {w, -1}}}});
    define(S, w, {{q(1), {}}, {q(1), {{V.y, 1}}}});
    S.maxe = 2;
    EXPECT_TRUE(bombs_with(S, tag::subsal1, [&] { zyp::subsal(S, f); }));
  }
  {
    // b = b after "def a = b" and "def b = a": substituting b changes nothing.
    zyp::RunResult r = zyp::run("order e x\ndef a = b\ndef b = a\ndef c = b\nend input\n",
                                zyptest::fixed_clock);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(tag::subsal2), std::string::npos) << r.out;
  }
  {
    // A sum holding its own variable times the truncation variable is a
    // recursion that the truncation ends: b = 1 + e b gives 1 + e + e^2 + e^3.
    std::string sum;
    zyp::RunResult r = zyp::run(
        "order e x\nmaxe = 3\ndef b\n1\ne b\n\ndef c = x b\nend input\n",
        zyptest::fixed_clock, [&](State& S) {
          for (int v = 1; v <= S.nv; ++v)
            if (S.lpv[v] == 1 && S.pv[v][0] == 'c') sum = stext(S, v);
        });
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(sum, "1 x + 1 e x + 1 e^2 x + 1 e^3 x");
  }
}

// The words "for" and "in" are searched after the names before them, so a
// name may end in "f" or "i".
TEST(SubstCommand, KeywordsAfterTheNames) {
  std::string sum;
  zyp::RunResult r = zyp::run(
      "order e x\ndef f = 2 e\ns xf for e in f\ns pi for xf in f\nend input\n",
      zyptest::fixed_clock, [&](State& S) {
        for (int v = 1; v <= S.nv; ++v)
          if (S.lpv[v] == 1 && S.pv[v][0] == 'f') sum = stext(S, v);
      });
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(sum, "2 pi");
}

// The two messages of the substitution show each name in 15 columns in
// both builds; a name filling zypreal's 16-character slot is written whole.
TEST(SubstCommand, NamesOfTheMessages) {
  const std::string lead = zyp::cfg::kReal ? "" : " ";
  struct Case {
    int len;
    const char* sign;      // the sign message of subr, without its lead
    const char* negative;  // the negative-power message of subs
  } cases[] = {
      {1,
       "term   1 of f               has exponent of x               with different sign from p              ",
       "  b               occurs to a negative power in s                term    1"},
      {15,
       "term   1 of fffffffffffffff has exponent of xxxxxxxxxxxxxxx with different sign from ppppppppppppppp",
       "  bbbbbbbbbbbbbbb occurs to a negative power in sssssssssssssss  term    1"},
      {16,
       "term   1 of ffffffffffffffff has exponent of xxxxxxxxxxxxxxxx with different sign from pppppppppppppppp",
       "  bbbbbbbbbbbbbbbb occurs to a negative power in ssssssssssssssss  term    1"},
  };
  for (const Case& c : cases) {
    if (c.len > zyp::NAMEL) continue;  // 16 characters fit zypreal's slot only
    auto n = [&](char ch) { return std::string(static_cast<size_t>(c.len), ch); };
    const std::string script = "order e " + n('x') + "\nnp = 2\ndef " + n('p') + " = " +
                               n('x') + "^2\ndef " + n('f') + " = " + n('x') + "^-2\ns q for " +
                               n('p') + " in " + n('f') + "\ndef " + n('a') + "\n1\n" + n('x') +
                               "\n\ndef " + n('s') + " = " + n('b') + "^-1\ns " + n('a') +
                               " for " + n('b') + " in " + n('s') + "\nend input\n";
    const zyp::RunResult r = zyp::run(script, zyptest::fixed_clock);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> lines = zyptest::lines_of(r.out);
    auto has = [&](const std::string& l) {
      return std::find(lines.begin(), lines.end(), l) != lines.end();
    };
    EXPECT_TRUE(has(lead + c.sign)) << c.len << "\n" << r.out;
    EXPECT_TRUE(has(c.negative)) << c.len << "\n" << r.out;
  }
}

// Capacity of the power cache: powers too large for the scratch store.
std::string capacity_script(int terms, int common) {
  std::string s = "order e\ndef a\n";
  for (int k = 1; k <= terms; ++k) {
    s += "u" + std::to_string(k);
    for (int j = 1; j <= common; ++j) s += " w" + std::to_string(j);
    s += "\n";
  }
  return s + "\ndef s = a^2\nend input\n";
}

TEST(Subs, CacheCapacityReports) {
  struct Case {
    const char* tag;
    int terms, common;
  } cases[] = {
      {tag::NTERMT, 50, 0},   // a^2 has 1275 terms
      {tag::NTOTT, 45, 9},    // a^2 has 1035 terms with 11340 factors
  };
  for (const Case& c : cases) {
    zyp::RunResult r = zyp::run(capacity_script(c.terms, c.common), zyptest::fixed_clock);
    EXPECT_EQ(r.status, 1) << c.tag;
    const std::string kind = std::string(zyp::cfg::kLead) + c.tag +
                             " is too small for your problem.  Recompile with bigger " + c.tag;
    EXPECT_NE(r.out.find(kind + "\n"), std::string::npos) << r.out.substr(0, 2000);
  }
  // One term fewer in the second case fits the scratch store.
  zyp::RunResult ok = zyp::run(capacity_script(40, 9), zyptest::fixed_clock);
  EXPECT_EQ(ok.status, 0) << ok.out.substr(ok.out.size() > 2000 ? ok.out.size() - 2000 : 0);
}

}  // namespace
