// The fast build of subs (src/subst/fastsubs.cpp) against the term-by-term
// build it replaces (tests/reference/subst_reference.cpp): random sums
// substituted for a variable at positive, negative and high powers (one
// term, two and more; the power cache and its reports), truncation at maxe,
// operands out of canonical form, stores and scratch stores near their
// capacities and coefficients that overflow; the expansion of every
// variable that owns a sum; and whole random runs with the fast paths on
// and off. After each call the two stores must be the same wherever a later
// command or a report can see them, and so must the report, if any.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "fastpath_support.h"
#include "monitor/monitor.h"
#include "reference/subst_reference.h"
#include "store/store.h"
#include "store_fixture.h"
#include "subst/internal.h"
#include "subst/subst.h"
#include "support.h"

namespace {

using namespace storetest;
using namespace fasttest;

// The tag a call ends the run with, or "".
template <class F>
std::string tag_of(F&& f) {
  try {
    f();
  } catch (const zyp::Bombed& b) {
    return b.tag;
  }
  return "";
}

// The substitution with the fast build for sums of any size (subs takes it
// from kSubsFastMin terms).
bool fast_always(State& S, int a, int b, int s) { return zyp::subs_from(S, a, b, s, 1); }

// Powers of the replaced variable in the sum of s: mostly low, now and then
// negative, and past the power cache's 30 (maxjp) when `high`.
void set_powers(State& S, Gen& g, int s, int b, bool high) {
  for (int t = S.isb[s]; t <= S.ise[s]; ++t)
    for (int k = S.itb[t]; k <= S.ite[t]; ++k) {
      if (S.ivar[k] != b || S.iexp[k] == 0) continue;
      const int r = g.in(0, 99);
      S.iexp[k] = r < 10 ? -g.in(1, 2) : r < 97 || !high ? g.in(1, 6) : g.in(29, 32);
    }
}

TEST(SubsFast, SubsLeavesTheStoreOfTheTermByTermBuild) {
  Gen g(7);
  int reports = 0, fast = 0, runs = 0;
  for (int it = 0; it < 1500; ++it) {
    const Shape& sh = kShapes[g.in(0, 5)];
    auto S = store_with_vars(sh.nvars);
    S->maxe = g.chance(0.4) ? 9999 : g.in(0, 6);
    S->np = g.chance(0.5) ? 2 : 0;
    S->ndump = g.chance(0.3) ? 1 : 0;
    g.large = g.chance(0.3);
    const int A = var(*S, "a"), V = var(*S, "s");
    const int b = g.in(2, sh.nvars + 1);
    const int na = g.chance(0.3) ? 1 : g.chance(0.4) ? 2 : g.in(3, 6);
    if (bombs([&] {
          g.sum(*S, A, sh, na);
          g.sum(*S, V, sh, g.in(1, 2 * sh.maxterms));
          set_powers(*S, g, V, b, g.chance(0.2));
        }))
      continue;
    if (g.chance(0.15)) {
      const int n = S->ise[V] - S->isb[V] + 1;
      crowd(*S, g, g.in(0, 4 * n), g.in(0, 16 * n));
    }
    if (g.chance(0.1)) {
      S->NTERMT = g.in(1, 40);
      S->NTOTT = g.in(1, 120);
    }
    S->line = it;
    fast += zyp::subs_fast_applies(*S, A, b, V);
    auto R = std::make_unique<State>(*S);
    const std::string ft = tag_of([&] { zyp::subs_from(*S, A, b, V, 1); });
    const std::string rt = tag_of([&] { zypref::subs(*R, A, b, V); });
    ASSERT_EQ(ft, rt) << "iteration " << it;
    ASSERT_EQ(differences(*S, *R), "") << "iteration " << it << ", report " << ft;
    reports += !ft.empty();
    ++runs;
  }
  EXPECT_GT(runs, 1200);
  EXPECT_GT(fast, runs * 3 / 5);  // most calls take the fast build
  EXPECT_GT(reports, 40);         // capacities, maxjp, overflow, expo16
}

// A few sums of other variables, some naming each other (or themselves),
// expanded into a sum that names them.
TEST(SubsFast, SubsalLeavesTheStoreOfTheTermByTermExpansion) {
  Gen g(19);
  int reports = 0, changed = 0;
  for (int it = 0; it < 600; ++it) {
    const Shape& sh = kShapes[g.in(0, 4)];
    auto S = store_with_vars(sh.nvars);
    S->maxe = g.in(1, 6);
    S->np = g.chance(0.5) ? 2 : 0;
    S->ndump = g.chance(0.3) ? 1 : 0;
    g.large = g.chance(0.2);
    const int nw = g.in(1, 3);
    int w[3];
    for (int k = 0; k < nw; ++k) w[k] = var(*S, ("w" + std::to_string(k)).c_str());
    const int V = var(*S, "v");
    // The variables w take the place of some of the shape's: a factor of
    // variable c becomes one of w (their numbers are above the shape's).
    auto rename = [&](int v, double p) {
      for (int t = S->isb[v]; t <= S->ise[v]; ++t)
        for (int k = S->itb[t]; k <= S->ite[t]; ++k)
          if (S->ivar[k] > 2 && g.chance(p)) {
            S->ivar[k] = w[g.in(0, nw - 1)];
            S->iexp[k] = g.in(1, 3);
          }
      zypref::order(*S, v);
    };
    if (bombs([&] {
          for (int k = 0; k < nw; ++k) {
            g.sum(*S, w[k], sh, g.in(1, 4));
            if (g.chance(0.3)) rename(w[k], 0.2);
          }
          g.sum(*S, V, sh, g.in(1, sh.maxterms));
          rename(V, 0.5);
        }))
      continue;
    if (g.chance(0.1)) crowd(*S, g, g.in(0, 200), g.in(0, 800));
    S->line = it;
    const int before = S->ise[V] - S->isb[V];
    auto R = std::make_unique<State>(*S);
    const std::string ft = tag_of([&] { zyp::subsal_by(*S, V, fast_always); });
    const std::string rt = tag_of([&] { zypref::subsal(*R, V); });
    ASSERT_EQ(ft, rt) << "iteration " << it;
    ASSERT_EQ(differences(*S, *R), "") << "iteration " << it;
    reports += !ft.empty();
    changed += ft.empty() && S->ise[V] - S->isb[V] != before;
  }
  EXPECT_GT(reports, 10);   // subsal1, subsal2, capacities
  EXPECT_GT(changed, 200);
}

// The entry above the result: the product merged last, unless the power
// cache formed its powers at the top after it. Both orders, and a power of
// a two-term sum that truncation leaves empty.
TEST(SubsFast, StaleEntryAboveTheResult) {
  struct Case {
    const char* what;
    int maxe;
    std::vector<std::pair<int, std::vector<std::pair<int, int>>>> s;  // (coef, factors)
  };
  // x is replaced by a = 1 + y (variables e 2, x 3, y 4).
  const Case cases[] = {
      {"a merge last", 9, {{1, {{3, 1}}}, {2, {{4, 1}}}}},
      {"the cache after a merge", 9, {{1, {{3, 1}}}, {3, {{4, 1}}}, {1, {{3, 2}}}}},
      {"a merge after the cache", 9, {{1, {{3, 2}}}, {1, {{4, 1}}}, {5, {{4, 2}}}}},
      {"an empty power", 1, {{1, {{2, 1}, {3, 1}}}, {1, {{2, 1}, {3, 2}}}, {1, {{4, 2}}}}},
  };
  for (const Case& c : cases) {
    auto S = store_with_vars(3);
    S->maxe = c.maxe;
    const int A = var(*S, "a"), V = var(*S, "s");
    define(*S, A, {{q(1), {}}, {q(1), {{c.maxe == 1 ? 2 : 4, 1}}}});
    const int first = S->nt + 1;
    for (const auto& [k, f] : c.s) {
      const int top = S->itetop;
      zyp::newtrm(*S);
      S->cf[S->nt] = q(k);
      put_factors(*S, top, f);
    }
    zyp::defsum(*S, V, first, S->nt);
    ASSERT_TRUE(zyp::subs_fast_applies(*S, A, 3, V)) << c.what;
    auto R = std::make_unique<State>(*S);
    zyp::subs_from(*S, A, 3, V, 1);
    zypref::subs(*R, A, 3, V);
    EXPECT_EQ(differences(*S, *R), "") << c.what;
  }
}

// A power that truncation leaves empty, asked for again by a later term:
// the cache answers that it is empty, and both terms go.
TEST(SubsFast, EmptyPowerAskedTwice) {
  auto S = store_with_vars(3);
  S->maxe = 3;
  const int A = var(*S, "a"), V = var(*S, "s");
  define(*S, A, {{q(1), {{2, 2}}}, {q(1), {{2, 3}}}});            // e^2 + e^3
  define(*S, V, {{q(1), {{3, 2}}}, {q(2), {{3, 2}, {4, 1}}}});    // x^2 + 2 x^2 y
  auto R = std::make_unique<State>(*S);
  zyp::subs_from(*S, A, 3, V, 1);
  zypref::subs(*R, A, 3, V);
  EXPECT_EQ(stext(*S, V), stext(*R, V));
  EXPECT_EQ(stext(*S, V), "0 v2^0");
  EXPECT_EQ(differences(*S, *R), "");
}

// ---------------------------------------------------------------- whole runs

// A random script of definitions that name each other (expanded when they
// are defined and computed), substitutions of sums for variables and
// patterns, differentiation with the chain rule and quotients, on sums of
// e, x, y, z. Coefficients grow past 64 and 128 bits when `wide`.
std::string subst_script(Gen& g, bool wide) {
  auto coef = [&] {
    static const char* const cs[] = {"1", "2", "-1", "3", "0.5", "-0.25", "1.5", "-2"};
    return wide && g.chance(0.2) ? std::string("98765") : std::string(cs[g.in(0, 7)]);
  };
  auto term = [&](const std::vector<std::string>& names) {
    std::string t = coef();
    for (const std::string& n : names) {
      if (!g.chance(0.4)) continue;
      const int k = g.in(-1, 4);
      t += " " + n + (k == 1 || k == 0 ? "" : "^" + std::to_string(k));
    }
    return t;
  };
  auto sum = [&](const std::string& name, int n, const std::vector<std::string>& names) {
    std::string s = "def " + name + "\n";
    for (int k = 0; k < n; ++k) s += term(names) + "\n";
    return s + "\n";
  };
  const std::vector<std::string> base = {"e", "x", "y", "z"};
  std::string s = "order e x y z\nmaxe = " + std::to_string(g.in(2, 7)) + "\n";
  if (g.chance(0.3)) s += "ndump = 1\n";
  if (!wide && g.chance(0.2)) s += "np = 0\n";
  s += "the derivative of x wrt e is xd\nthe derivative of xd wrt e is y\n";
  s += sum("b", g.in(1, 3), base) + sum("c", g.in(2, 12), base);
  s += sum("u", g.in(1, 3), {"e", "y", "z"});
  s += sum("w", g.in(1, 3), {"e", "x", "u"});  // names u: expanded
  s += sum("p", 1, {"x", "y"});                 // a pattern
  s += "def g\n1\ne\nx\ny\nz\n\n";
  if (g.chance(0.5)) s += "compute c = c * g\ncompute c = c * g\n";
  for (int k = g.in(3, 9); k > 0; --k) {
    switch (g.in(0, 8)) {
      case 0: s += "s b for x in c\n"; break;
      case 1: s += "s u for y in c\n"; break;
      case 2: s += "s b for p in c\n"; break;
      case 3: s += "di d = dc/de\n"; break;
      case 4: s += "compute c = c * w\n"; break;
      case 5: s += sum("c", g.in(2, 10), {"e", "x", "y", "w", "u"}); break;
      case 6: s += "compute c = c * c\n"; break;
      case 7: s += "compute c = c * g\ncompute c = c * g\n"; break;
      default: s += "s 2 for z in c\n"; break;
    }
  }
  if (wide) s += "compute c = c * c\ncompute c = c * c\ncompute c = c * c\ns b for x in c\n";
  return s + "print c\ncount n = c\nprint n\nend input\n";
}

TEST(SubsFast, WholeRunsGiveTheSameOutput) {
  Gen g(43);
  int it = 0, wide = 0, large = 0;
  const int reports = same_runs(
      300, [&] { return subst_script(g, it++ % 3 == 0); },
      [&](const std::string& out) {
        // A coefficient of 40 digits or more: beyond 128 bits.
        wide += std::regex_search(out, std::regex("[0-9]{40}"));
        // The count printed last (of c's terms): kSubsFastMin or more, so
        // that the substitutions into c took the fast build.
        static const std::regex count(R"(\n +1 +([0-9]{1,6})\.? +e\^0\n)");
        long n = 0;
        for (std::sregex_iterator m(out.begin(), out.end(), count), e; m != e; ++m)
          n = std::stol((*m)[1]);
        large += n >= zyp::kSubsFastMin;
      });
  EXPECT_GT(reports, 0);
  EXPECT_LT(reports, 250);
  EXPECT_GT(large, 15);
  if (std::string(zyptest::build_name()) == "big") {
    EXPECT_GT(wide, 10);
  }
}

}  // namespace
