// The compaction against the rebuild it replaces (tests/reference): random
// stores whose sums have their factor slots out of term order, as a
// product lays them out (each term's slots where it was made, gaps
// between), with zero terms, zero powers, terms left without a factor and
// lone factors at power 0, packed from a random position on 1, 2, 3 and 8
// threads, now and then with a scratch store just too small. The store,
// the counters, the report and, with the block move off, the scratch store
// must be those the rebuild leaves (up to a report as well).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "coef/coef.h"
#include "driver/driver.h"
#include "reference/reference.h"
#include "store/store.h"
#include "store_fixture.h"

using namespace storetest;

namespace {

struct PackGen {
  std::mt19937_64 rng;
  explicit PackGen(uint64_t seed) : rng(seed) {}
  int in(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
};

// Appends a sum of n terms to the store and registers it as v's: term
// entries in a row, their slot blocks in a random order with random gaps.
void laid_out_sum(State& S, PackGen& g, int v, int n, int nvars) {
  const int first = S.nt + 1;
  std::vector<int> made(static_cast<size_t>(n));
  std::iota(made.begin(), made.end(), first);
  if (g.chance(0.8)) std::shuffle(made.begin(), made.end(), g.rng);
  const double zero_power = g.chance(0.5) ? 0.0 : 0.1;
  const double zero_term = g.chance(0.5) ? 0.0 : 0.1;
  int k = S.itetop;
  for (int t : made) {
    if (g.chance(0.1)) k += g.in(1, 3);  // a gap left by a merged term
    const int len = g.chance(0.03) ? 0 : g.in(1, 5);
    S.itb[t] = k + 1;
    for (int j = 0; j < len; ++j) {
      ++k;
      S.ivar[k] = g.in(2, nvars + 1);
      S.iexp[k] = g.chance(zero_power) ? 0 : g.in(1, 4) * (g.chance(0.2) ? -1 : 1);
    }
    S.ite[t] = k;  // len 0: a term without a slot
    S.cf[t] = g.chance(zero_term) ? q(0) : q(g.in(-9, 9) | 1, g.in(1, 4));
  }
  S.nt = first + n - 1;
  S.itetop = k;
  S.maxnt = std::max(S.maxnt, S.nt);
  S.maxite = std::max(S.maxite, S.itetop);
  S.ns += 1;
  S.ios[v] = S.ns;
  S.iosi[S.ns] = v;
  S.isb[v] = first;
  S.ise[v] = S.nt;
}

// The terms and slots the rebuild keeps of v's sum.
std::pair<int, int> kept(const State& S, int v) {
  int terms = 0, slots = 0;
  for (int t = S.isb[v]; t <= S.ise[v]; ++t) {
    if (zyp::coef_zero_pack(S.cf[t])) continue;
    int k = 0;
    for (int s = S.itb[t]; s <= S.ite[t]; ++s) k += S.iexp[s] != 0;
    ++terms;
    slots += std::max(k, 1);
  }
  return {terms, slots};
}

template <class T>
bool same_rows(const T* a, const T* b, int from, int to) {
  return to < from ||
         std::memcmp(a + from, b + from, sizeof(T) * static_cast<size_t>(to - from + 1)) == 0;
}

// The coefficients of terms from..to, as values (the store may pack them).
bool same_coefs(const State& a, const State& b, int from, int to) {
  for (int i = from; i <= to; ++i) {
    const Coef x = a.cf[static_cast<size_t>(i)], y = b.cf[static_cast<size_t>(i)];
    if (std::memcmp(&x, &y, sizeof(Coef)) != 0) return false;
  }
  return true;
}

// The first difference between two stores after a pack, or "".
std::string pack_differences(const State& a, const State& b, bool scratch) {
  const std::pair<const char*, std::pair<int, int>> counters[] = {
      {"nt", {a.nt, b.nt}},       {"itetop", {a.itetop, b.itetop}}, {"maxnt", {a.maxnt, b.maxnt}},
      {"maxite", {a.maxite, b.maxite}}, {"ns", {a.ns, b.ns}},       {"minios", {a.minios, b.minios}}};
  for (const auto& [what, v] : counters)
    if (v.first != v.second)
      return std::string(what) + " " + std::to_string(v.first) + " vs " + std::to_string(v.second);
  for (int v = 1; v <= a.NVAR; ++v)
    if (a.isb[v] != b.isb[v] || a.ise[v] != b.ise[v] || a.ios[v] != b.ios[v] ||
        a.iosi[v] != b.iosi[v])
      return "registry of variable " + std::to_string(v);
  const int nt = std::min(std::max(a.nt, b.nt) + 4, a.NTERM + 4);
  if (!same_coefs(a, b, 1, nt) || !same_rows(a.itb.data(), b.itb.data(), 1, nt) ||
      !same_rows(a.ite.data(), b.ite.data(), 1, nt))
    return "term entries";
  const int top = std::min(std::max(a.itetop, b.itetop), a.NTOT + 1);
  if (!same_rows(a.ivar.data(), b.ivar.data(), 1, top) ||
      !same_rows(a.iexp.data(), b.iexp.data(), 1, top))
    return "factor slots";
  if (scratch &&
      (!same_rows(a.cft.data(), b.cft.data(), 1, a.NTERMT) ||
       !same_rows(a.itbt.data(), b.itbt.data(), 1, a.NTERMT) ||
       !same_rows(a.itet.data(), b.itet.data(), 1, a.NTERMT) ||
       !same_rows(a.ivart.data(), b.ivart.data(), 1, a.NTOTT) ||
       !same_rows(a.iexpt.data(), b.iexpt.data(), 1, a.NTOTT)))
    return "scratch store";
  return "";
}

std::string pack_tag(State& S, void (*f)(State&)) {
  try {
    f(S);
  } catch (const zyp::Bombed& b) {
    return b.tag;
  }
  return "";
}

TEST(Pack, SumsOutOfTermOrderLeaveTheStoreOfTheRebuild) {
  PackGen g(7);
  const int kThreads[] = {1, 2, 3, 8};
  int reports = 0, threaded = 0;
  for (int it = 0; it < 1500; ++it) {
    auto S = fresh();
    S->ndump = 0;
    const int nvars = g.in(1, 6);
    for (int v = 2; v <= nvars + 1; ++v) var(*S, ("v" + std::to_string(v)).c_str());
    const int nsums = g.in(1, 4);
    int largest = 0;
    for (int k = 0; k < nsums; ++k) {
      const int v = var(*S, ("s" + std::to_string(k)).c_str());
      const int n = g.chance(0.1) ? g.in(200, 400) : g.in(1, 40);
      largest = std::max(largest, n);
      laid_out_sum(*S, g, v, n, nvars);
      if (g.chance(0.15) && n > 1) S->ise[v] = g.in(S->isb[v], S->ise[v] - 1);
    }
    S->minios = g.in(1, S->ns);
    S->threads = kThreads[it % 4];
    S->thread_pairs = g.chance(0.5) ? 16 : 0;
    threaded += S->threads > 1 && S->thread_pairs != 0 && largest >= 16;
    if (g.chance(0.2)) {
      // a scratch store about the size of the largest sum it receives
      int terms = 1, slots = 1;
      for (int p = S->minios; p <= S->ns; ++p) {
        const auto [t, k] = kept(*S, S->iosi[p]);
        terms = std::max(terms, t);
        slots = std::max(slots, k);
      }
      S->NTERMT = std::max(1, terms - g.in(-1, 2));
      S->NTOTT = std::max(1, slots - g.in(-1, 3));
    }
    const bool scratch = it % 2 == 0;
    S->fast_paths = !scratch;  // the block move writes no scratch store
    auto R = std::make_unique<State>(*S);
    R->threads = 1;
    const std::string ft = pack_tag(*S, zyp::pack);
    const std::string rt = pack_tag(*R, zypref::pack);
    ASSERT_EQ(ft, rt) << "iteration " << it;
    ASSERT_EQ(pack_differences(*S, *R, scratch), "") << "iteration " << it;
    reports += !ft.empty();
  }
  EXPECT_GT(reports, 30);
  EXPECT_GT(threaded, 50);
}

// A large sum laid out as a product leaves it, packed on one and on three
// threads: the same store and scratch store as the rebuild, and a scratch
// store one slot short ends the run with the rebuild's report.
TEST(Pack, LargeSumInCreationOrder) {
  for (const int threads : {1, 3}) {
    for (const int short_by : {0, 1}) {
      PackGen g(11);
      auto S = fresh();
      S->ndump = 0;
      for (int v = 2; v <= 5; ++v) var(*S, ("v" + std::to_string(v)).c_str());
      const int v = var(*S, "p");
      laid_out_sum(*S, g, v, 1200, 4);
      S->minios = 1;
      S->threads = threads;
      S->thread_pairs = 64;
      S->fast_paths = false;
      auto R = std::make_unique<State>(*S);
      if (short_by != 0) S->NTOTT = R->NTOTT = kept(*S, v).second - short_by;
      const std::string ft = pack_tag(*S, zyp::pack);
      const std::string rt = pack_tag(*R, zypref::pack);
      EXPECT_EQ(ft, rt);
      EXPECT_EQ(ft.empty(), short_by == 0);
      EXPECT_EQ(pack_differences(*S, *R, true), "") << threads << " threads";
    }
  }
}

}  // namespace
