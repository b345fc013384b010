// What the fast-path tests share: the comparison of two stores wherever a
// later command or a report can see them, random sums of a few shapes, and
// stores crowded up to their capacities.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "coef/coef.h"
#include "driver/driver.h"
#include "monitor/monitor.h"
#include "reference/reference.h"
#include "store/store.h"
#include "store_fixture.h"
#include "support.h"

namespace fasttest {

using namespace storetest;

template <class C>
inline bool same_coef(C a, C b) {
  if constexpr (requires { a.x; }) {
    uint64_t x, y;
    std::memcpy(&x, &a.x, sizeof x);
    std::memcpy(&y, &b.x, sizeof y);
    return x == y;
  } else if constexpr (requires { a.dh; }) {
    // zypbig: equal fields, or values held in the pool (their fields are
    // addresses) compared by value
    if (a.n == b.n && a.d == b.d && a.nh == b.nh && a.dh == b.dh) return true;
    return a.dh == b.dh && zyp::coef_cmp(a, b) == 0;
  } else if constexpr (requires { a.d; }) {
    return a.n == b.n && a.d == b.d;
  } else {
    return zyp::coef_cmp(a, b) == 0;
  }
}

// The first difference between two stores, or "". Term entries are
// compared up to four past the higher top (a dump shows rows of four),
// factor slots up to the top.
inline std::string differences(const State& a, const State& b) {
  auto num = [](const char* what, long long x, long long y) {
    return std::string(what) + " " + std::to_string(x) + " vs " + std::to_string(y);
  };
  if (a.out != b.out) return "output:\n" + a.out + "\n---- reference:\n" + b.out;
  const std::pair<const char*, std::pair<int, int>> counters[] = {
      {"nt", {a.nt, b.nt}},           {"itetop", {a.itetop, b.itetop}},
      {"maxnt", {a.maxnt, b.maxnt}},  {"maxite", {a.maxite, b.maxite}},
      {"ns", {a.ns, b.ns}},           {"minios", {a.minios, b.minios}},
      {"kp.lfb", {a.kp.lfb, b.kp.lfb}}, {"kp.lfe", {a.kp.lfe, b.kp.lfe}},
      {"kp.rfb", {a.kp.rfb, b.kp.rfb}}, {"kp.rfe", {a.kp.rfe, b.kp.rfe}},
      {"kp.ptb", {a.kp.ptb, b.kp.ptb}}, {"kp.lskip", {a.kp.lskip, b.kp.lskip}}};
  for (const auto& [what, v] : counters)
    if (v.first != v.second) return num(what, v.first, v.second);
  for (int v = 1; v <= a.NVAR; ++v)
    if (a.isb[v] != b.isb[v] || a.ise[v] != b.ise[v] || a.ios[v] != b.ios[v] ||
        a.iosi[v] != b.iosi[v])
      return num("registry of variable", v, v);
  const int nt = std::min(std::max(a.nt, b.nt) + 4, a.NTERM + 4);
  for (int t = 1; t <= nt; ++t) {
    if (!same_coef(a.cf[t], b.cf[t])) return num("coefficient of term", t, t);
    if (a.itb[t] != b.itb[t] || a.ite[t] != b.ite[t]) return num("slots of term", t, t);
  }
  const int top = std::min(std::max(a.itetop, b.itetop), a.NTOT + 1);
  for (int k = 1; k <= top; ++k)
    if (a.ivar[k] != b.ivar[k] || a.iexp[k] != b.iexp[k]) return num("factor slot", k, k);
  return "";
}

// Runs f; true when it ended the run with a fatal report.
template <class F>
inline bool bombs(F&& f) {
  try {
    f();
  } catch (const zyp::Bombed&) {
    return true;
  }
  return false;
}

// Shapes of random sums.
struct Shape {
  int nvars;       // variables 2..nvars + 1; 2 is the truncation variable
  int lo, hi;      // exponent range
  int maxterms;    // terms per operand: 0..maxterms
  double density;  // chance that a term has a given variable
};

inline const Shape kShapes[] = {
    {1, 0, 4, 12, 0.8},       {3, 0, 3, 25, 0.5},     {4, 0, 2, 60, 0.6},
    {3, -2, 3, 25, 0.5},      {6, -1, 2, 30, 0.3},    {12, 0, 2, 30, 0.25},
    {3, 0, 3000, 25, 0.6},    {2, -20000, 20000, 15, 0.7},
    {40, 0, 1, 40, 0.1},      {2, 0, 40, 120, 0.9},     {3, 0, 2000, 45, 0.9},
};

// The factors of the new term nt, from slot top + 1 on (none: the constant
// factor).
inline void put_factors(State& S, int top, const std::vector<std::pair<int, int>>& f) {
  S.itb[S.nt] = top + 1;
  int k = top;
  for (auto [v, e] : f) {
    ++k;
    S.ivar[k] = v;
    S.iexp[k] = e;
  }
  if (k == top) {
    ++k;
    S.ivar[k] = 2;
    S.iexp[k] = 0;
  }
  zyp::settop(S, k);
}

struct Gen {
  std::mt19937_64 rng;
  explicit Gen(uint64_t seed) : rng(seed) {}
  int in(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

  bool large = false;  // whether large coefficients are drawn
  int whole_bits = 0;  // not 0: whole numbers of up to this many bits

  // Small whole numbers and fractions that cancel often; now and then a
  // tiny one (real: products below the zero threshold), a zero, or (when
  // `large`) a large one (rational: products and sums beyond 32 bits).
  // With whole_bits only nonzero whole numbers, of sizes on both sides of
  // where the product's sums leave machine words, so that sums reach
  // the bound, cancel to zero or leave it.
  Coef coef(State& S) {
    const int r = in(0, 99);
    if (whole_bits > 0) {
      const int bits = in(1, whole_bits);
      const uint64_t top = uint64_t{1} << (bits - 1);
      const int64_t m = static_cast<int64_t>(top + (rng() & (top - 1)));
      const int64_t v = r < 50 ? m : -m;
      return r % 7 == 0 ? zyp::coef_int(v < 0 ? -1 : 1) : zyp::coef_int(v);
    }
    Coef c;
    if (r < 3) c = q(0);
    else if (r < 6) c = q(1, 1000000);
    else if (r < 8 && large) c = q(in(1 << 20, 2147483647), in(1, 3));
    else c = q(in(-3, 3) == 0 ? 1 : in(-3, 3), in(1, 4));
    return zyp::coef_mul(S, c, zyp::coef_one());  // reduced (rational)
  }

  int expo(const Shape& sh) {
    int e = 0;
    while (e == 0) e = in(sh.lo, sh.hi);
    return e;
  }

  // One term at the top: in canonical form, or (raw) with variables in
  // any order, repeated, and zero exponents.
  void term(State& S, const Shape& sh, bool raw) {
    std::vector<std::pair<int, int>> f;
    for (int v = 2; v <= sh.nvars + 1; ++v)
      if (chance(sh.density)) f.push_back({v, expo(sh)});
    if (raw) {
      if (chance(0.3) && !f.empty()) f.push_back({f[0].first, in(sh.lo, sh.hi)});
      if (chance(0.2)) f.push_back({in(2, sh.nvars + 1), 0});
      std::shuffle(f.begin(), f.end(), rng);
    }
    const int top = S.itetop;
    zyp::newtrm(S);
    S.cf[S.nt] = coef(S);
    put_factors(S, top, f);
  }

  // A sum for variable v: in canonical order (ordered by the reference),
  // canonical terms in any order, or raw terms.
  void sum(State& S, int v, const Shape& sh, int n) {
    const int mode = in(0, 9);
    const int first = S.nt + 1;
    for (int t = 0; t < n; ++t) term(S, sh, mode == 9);
    zyp::defsum(S, v, first, S.nt);
    if (mode < 7 && S.isb[v] < S.ise[v]) zypref::order(S, v);
  }
};

inline std::unique_ptr<State> store_with_vars(int nvars) {
  auto S = fresh();
  S->direct_pairs = 0;  // the smallest products take the fast path too
  for (int v = 2; v <= nvars + 1; ++v) var(*S, ("v" + std::to_string(v)).c_str());
  return S;
}

// Moves the tops up to just below a capacity so that the next operation
// may reach it; the terms in between are left empty.
inline void crowd(State& S, Gen& g, int room_terms, int room_slots) {
  if (g.chance(0.5)) {
    S.nt = std::max(S.nt, S.NTERM - room_terms);
  } else {
    const int top = std::max(S.itetop, S.NTOT - room_slots);
    S.itetop = top;
  }
  S.maxnt = std::max(S.maxnt, S.nt);
  S.maxite = std::max(S.maxite, S.itetop);
}

// Runs n scripts from `script` with the fast paths on and off; they must
// end alike, with the same bytes. Returns the runs that ended with a
// report (it stops at the first difference); `seen` sees each output.
template <class Script>
inline int same_runs(int n, Script&& script,
                     const std::function<void(const std::string&)>& seen = {}) {
  int reports = 0;
  for (int it = 0; it < n; ++it) {
    const std::string text = script();
    auto run = [&](bool fast) {
      zyp::RunOptions opt;
      opt.fast_paths = fast;
      return zyp::run(text, zyptest::fixed_clock, opt);
    };
    const zyp::RunResult f = run(true), t = run(false);
    EXPECT_EQ(f.status, t.status) << text;
    EXPECT_EQ(f.out, t.out) << text;
    if (f.status != t.status || f.out != t.out) break;
    if (seen) seen(f.out);
    reports += f.status;
  }
  return reports;
}

}  // namespace fasttest
