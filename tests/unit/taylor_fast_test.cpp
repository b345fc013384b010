// The Taylor command's fast path against the term-by-term loop it skips
// (tests/reference/taylor_ref.h): whole random runs with the fast paths on
// and off must give the same output and, after every command, the same
// store: every term entry the run has written (the stale ones above the
// top included, which a later dump may show), the factor slots up to the
// top, the registry and the counters. The scripts mix explicit sums,
// derivative definitions with chains, variables that own sums, the
// starred form, several expansion variables, maxe and stores near their
// capacities, so that reports and fallbacks are met too.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "coef/coef.h"
#include "driver/driver.h"
#include "monitor/monitor.h"
#include "reference/taylor_ref.h"
#include "store/store.h"
#include "store_fixture.h"
#include "support.h"

namespace {

using zyp::State;

// The bits of a coefficient; zypbig's pool values (their fields are
// addresses) by their dump text.
template <class C>
std::string coef_key(const State& S, int t, const C& c) {
  if constexpr (requires { c.dh; }) {
    return zyp::coef_dump_group(S, t);
  } else {
    std::string s(sizeof c, '\0');
    std::memcpy(s.data(), &c, sizeof c);
    return s;
  }
}

std::string seen(const State& S) {
  std::string r = "nt=" + std::to_string(S.nt) + " itetop=" + std::to_string(S.itetop) +
                  " maxnt=" + std::to_string(S.maxnt) + " maxite=" + std::to_string(S.maxite) +
                  " ns=" + std::to_string(S.ns) + " nv=" + std::to_string(S.nv) +
                  " minios=" + std::to_string(S.minios) + " kp=" + std::to_string(S.kp.lfb) +
                  "," + std::to_string(S.kp.lfe) + "," + std::to_string(S.kp.rfb) + "," +
                  std::to_string(S.kp.rfe) + "," + std::to_string(S.kp.ptb) + "," +
                  std::to_string(S.kp.lskip) + "\n";
  for (int v = 1; v <= S.nv && v <= S.NVAR; ++v)
    r += std::to_string(S.isb[v]) + "," + std::to_string(S.ise[v]) + "," +
         std::to_string(S.ios[v]) + "," + std::to_string(S.iosi[v]) + " ";
  r += "\n";
  // every term entry written so far (maxnt) and a dump row beyond
  const int nt = std::min(std::max(S.maxnt, S.nt) + 4, S.NTERM + 4);
  for (int t = 1; t <= nt; ++t) {
    // zypbig's pool values are compared by value
    r += coef_key(S, t, S.cf[t]);
    r += std::to_string(S.itb[t]) + ":" + std::to_string(S.ite[t]) + ";";
  }
  r += "\n";
  for (int k = 1; k <= S.itetop && k <= S.NTOT; ++k)
    r += std::to_string(S.ivar[k]) + "^" + std::to_string(S.iexp[k]) + " ";
  return r;
}

}  // namespace

namespace {

struct Rng {
  std::mt19937_64 g;
  explicit Rng(uint64_t s) : g(s) {}
  int in(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }
  bool chance(int pct) { return in(0, 99) < pct; }
};

const char* const kVars[] = {"t", "x", "y", "u", "v", "w"};

std::string random_term(Rng& r, bool big) {
  std::string s;
  const int c = r.in(-4, 6);
  if (big && r.chance(20)) s = std::to_string(r.in(100000, 2000000000)) + "/" + std::to_string(r.in(1, 7));
  else s = std::to_string(c == 0 ? 1 : c) + (r.chance(30) ? "/" + std::to_string(r.in(2, 5)) : "");
  for (const char* v : kVars)
    if (r.chance(35)) {
      s += std::string(" ") + v;
      const int e = r.in(r.chance(8) ? -1 : 1, 7);
      if (e != 1) s += "^" + std::to_string(e);
    }
  return s;
}

std::string def_sum(Rng& r, const std::string& name, int n, bool big) {
  std::string s = "def " + name + "\n";
  for (int k = 0; k < n; ++k) s += random_term(r, big) + "\n";
  return s + "\n";
}

// A script of several Taylor commands on random sums, with dumps, new
// definitions and deletions after them.
std::string random_script(uint64_t seed) {
  Rng r(seed);
  const bool big = r.chance(15);
  std::string s = r.chance(50) ? "order t x y u v w\n" : "order e t x y u v w\n";
  s += "np = " + std::to_string(r.in(0, 3)) + "\n";
  if (r.chance(30)) s += "maxe = " + std::to_string(r.in(3, 9)) + "\n";
  const int nd = r.chance(50) ? 0 : r.in(1, 4);
  for (int k = 0; k < nd; ++k) {
    const char* a = kVars[r.in(1, 5)];
    const char* b = kVars[r.in(0, 2)];
    const char* d = kVars[r.in(1, 5)];
    s += std::string("the derivative of ") + a + " wrt " + b + " is " + d + "\n";
  }
  if (r.chance(20)) s += def_sum(r, kVars[r.in(4, 5)], r.in(1, 2), false);
  s += def_sum(r, "a", r.in(1, 6), big);
  s += def_sum(r, "b", r.in(1, 6), big);
  s += "compute s = a * b\n";
  if (r.chance(50)) s += "compute s = s * a\n";
  const int cmds = r.in(1, 3);
  for (int c = 0; c < cmds; ++c) {
    if (r.chance(60)) s += "taylor = " + std::to_string(r.in(1, 5)) + "\n";
    const char* in = r.chance(60) ? "t" : r.chance(50) ? "t*x" : r.chance(50) ? "x" : "5";
    s += std::string(r.chance(70) ? "taylor " : "taylor* ") + "s in " + in + "\n";
    if (r.chance(50)) s += "dump\n";
    if (r.chance(40)) s += def_sum(r, "c", r.in(1, 3), false) + "dump\n";
    if (r.chance(30)) s += "del s\ndump\ncompute s = a * b\n";
    if (r.chance(40)) s += "print s\n";
  }
  return s + "dump\nend input\n";
}

// Runs the script with the fast paths on or off; the store after every
// command, then the output.
std::vector<std::string> run_seen(const std::string& script, bool fast, int nterm) {
  std::vector<std::string> after;
  zyp::RunOptions o;
  o.fast_paths = fast;
  o.threads = 1;
  if (nterm > 0) {
    o.caps.nterm = nterm;
    o.caps.ntot = nterm * 6;
  }
  o.after_command = [&after](State& S) { after.push_back(seen(S)); };
  o.on_end = [&after](State& S) { after.push_back(seen(S)); };
  const zyp::RunResult res = zyp::run(script, zyptest::fixed_clock, o);
  after.push_back(res.out + "\nstatus " + std::to_string(res.status) + " " + res.tag);
  return after;
}

void expect_same_runs(const std::string& script, int nterm) {
  const auto fast = run_seen(script, true, nterm);
  const auto slow = run_seen(script, false, nterm);
  ASSERT_EQ(fast.size(), slow.size()) << script;
  for (size_t i = 0; i < fast.size(); ++i)
    ASSERT_EQ(fast[i], slow[i]) << "after command " << i << " of\n" << script;
}

TEST(TaylorFast, RandomRunsMatchTheTermByTermLoop) {
  for (uint64_t seed = 1; seed <= 400; ++seed) expect_same_runs(random_script(seed), 0);
}

// Small capacities: the reports of the loop (NTERM, NTOT, the scratch
// store) come where the loop gives them.
TEST(TaylorFast, RandomRunsNearTheCapacities) {
  for (uint64_t seed = 1000; seed <= 1150; ++seed)
    for (int nterm : {120, 260, 600}) expect_same_runs(random_script(seed), nterm);
}

// Explicit sums of many terms, as the benchmark expands them.
TEST(TaylorFast, LargeExplicitSums) {
  for (const char* in : {"t", "x", "t*x", "5"})
    for (const char* cmd : {"taylor ", "taylor* "}) {
      std::string s = "order t x y z\nnp = 0\ndef a\n1\nt\nx\n-3/2 y\nz\n\ncompute s = a\n";
      for (int k = 1; k < 7; ++k) s += "compute s = s * a\n";
      s += std::string("taylor = 3\n") + cmd + "s in " + in + "\ndef c\n1\n2 x\n\nnp = 2\ndump\nend input\n";
      expect_same_runs(s, 0);
    }
}

// A step of the stand-in run that the loop never reaches writes term
// entries above the first term's tops; when the command falls back to the
// loop (here the term store's capacity), they are put back as they were,
// stale entries a dump shows included.
TEST(TaylorFast, FallbackPutsBackTheStandInEntries) {
  const std::string script =
      "order t x y u v w\n"
      "np = 3\n"
      "the derivative of y wrt x is u\n"
      "the derivative of w wrt y is w\n"
      "the derivative of v wrt t is u\n"
      "the derivative of w wrt t is x\n"
      "def a\n"
      "3 t^3 x^6 u^3 v^4\n"
      "-4/3 t^5 u^6\n"
      "1/5 y v^6\n"
      "6 t^7\n"
      "\n"
      "def b\n"
      "4 u^6\n"
      "-2 y w^7\n"
      "-4 t^6 u^4\n"
      "\n"
      "compute s = a * b\n"
      "taylor = 5\n"
      "taylor* s in t*x\n"
      "dump\n"
      "del s\n"
      "dump\n"
      "compute s = a * b\n"
      "dump\n"
      "end input\n";
  for (int nterm : {120, 260, 600}) expect_same_runs(script, nterm);
}

// zypbig keeps the large values the scratch store holds at a collection,
// and a stale term entry above the top shows its value only while the
// pool keeps it: packing must leave the scratch store as the rebuild does
// (here a sum moved as a block kept a value of the Taylor command out of
// it, and a stale entry showed another value after the collection).
TEST(TaylorFast, PackedSumsLeaveTheScratchStoreOfTheRebuild) {
  const std::string script =
      "order t x y u v w\n"
      "np = 0\n"
      "the derivative of v wrt y is x\n"
      "the derivative of w wrt t is w\n"
      "the derivative of u wrt y is v\n"
      "the derivative of v wrt x is w\n"
      "def v\n"
      "-1/5 t x^2 y^2 v\n"
      "\n"
      "def a\n"
      "-2/4 x^5 u^4 v^2\n"
      "6 t^2 y v^4\n"
      "\n"
      "def b\n"
      "2 t^7 x\n"
      "-4 t^0 v^4\n"
      "1/5 t y^7 u v^3\n"
      "-1 v^3\n"
      "\n"
      "compute s = a * b\n"
      "taylor = 5\n"
      "taylor* s in 5\n"
      "print s\n"
      "taylor s in 5\n"
      "dump\n"
      "def c\n"
      "1 y^3 w^6\n"
      "1/3 t v^7\n"
      "\n"
      "dump\n"
      "print s\n"
      "dump\n"
      "end input\n";
  for (int nterm : {120, 260, 600}) expect_same_runs(script, nterm);
}

// The reference loop itself against the command on one store.
TEST(TaylorFast, ReferenceLoopGivesTheSameStore) {
  const std::string script =
      "order t x u\nthe derivative of u wrt t is x\ndef s\n1\nt u\n2 t^2 x\nx^3 u\n\n"
      "taylor = 3\nend input\n";
  for (bool fixed : {false, true}) {
    std::string a, b;
    zyp::RunOptions o;
    o.on_end = [&](State& S) {
      if (S.newder != 0) zyp::setind(S);
      State R = S;
      const int sv = zyp::varnum(S, "s"), xs[1] = {zyp::varnum(S, "t")};
      zyp::taylor_expand(S, sv, xs, 1, fixed);
      zypref::taylor_expand(R, sv, xs, 1, fixed);
      a = seen(S);
      b = seen(R);
    };
    zyp::run(script, zyptest::fixed_clock, o);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
  }
}

}  // namespace
