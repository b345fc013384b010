// The output is the same for every thread count: the golden scripts,
// random scripts and large products (with the reports they reach inside a
// product or its packing: overflow, the term and scratch stores, zypbig's
// coefficient pool) run on
// 1, 2, 3 and 8 threads, and everything a run returns must be the same,
// byte for byte. On more than one thread every product with more than one
// chunk takes the threads (RunOptions::thread_pairs = 1), except in the
// large products, which take them at the engine's own bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "gen.h"
#include "store/store.h"
#include "support.h"
#include "text_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCounts[] = {2, 3, 8};

// Everything a run returns, with the store checks and the products made
// on threads.
struct Outcome {
  zyp::RunResult r;
  std::vector<std::string> faults;
  long long threaded = 0;
};

Outcome run_on(const std::string& script, int threads, uint64_t grain,
               zyp::Caps caps = zyp::kDefaultCaps) {
  Outcome o;
  zyp::RunOptions opt;
  opt.caps = caps;
  opt.threads = threads;
  opt.thread_pairs = grain;
  opt.after_command = [&o](zyp::State& S) {
    const std::string f = zyp::check_store(S);
    if (!f.empty()) o.faults.push_back("line " + std::to_string(S.line) + ": " + f);
  };
  opt.on_end = [&o](zyp::State& S) { o.threaded = S.threaded; };
  o.r = zyp::run(script, zyptest::fixed_clock, opt);
  return o;
}

// The first line where two outputs differ, or "".
std::string first_diff(const std::string& a, const std::string& b) {
  const auto la = zyptest::lines_of(a), lb = zyptest::lines_of(b);
  for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
    const std::string x = i < la.size() ? la[i] : "<end>", y = i < lb.size() ? lb[i] : "<end>";
    if (x != y) return "line " + std::to_string(i + 1) + ": [" + x + "] vs [" + y + "]";
  }
  return a == b ? "" : "the same lines, other bytes";
}

// Runs the script on one thread and on each count; returns the products
// the runs on threads made on threads, summed.
long long expect_same_on_any_count(const std::string& script, const std::string& what,
                                   uint64_t grain, zyp::Caps caps = zyp::kDefaultCaps) {
  const Outcome one = run_on(script, 1, 0, caps);
  EXPECT_EQ(one.threaded, 0) << what;
  long long threaded = 0;
  for (const int n : kCounts) {
    const Outcome o = run_on(script, n, grain, caps);
    const std::string at = what + " on " + std::to_string(n) + " threads";
    EXPECT_EQ(first_diff(one.r.out, o.r.out), "") << at;
    EXPECT_TRUE(one.r.out == o.r.out) << at;
    EXPECT_EQ(o.r.status, one.r.status) << at;
    EXPECT_EQ(o.r.tag, one.r.tag) << at;
    EXPECT_EQ(o.r.line, one.r.line) << at;
    EXPECT_EQ(o.r.column, one.r.column) << at;
    EXPECT_EQ(o.r.warnings.size(), one.r.warnings.size()) << at;
    EXPECT_EQ(o.faults, one.faults) << at;
    threaded += o.threaded;
  }
  return threaded;
}

// Memory given back before it is freed: only the whole pages inside the
// block go (they read as zeros after it); the bytes of the partial pages
// at both ends, and all around the block, keep their values. On one
// thread, or for a block below kGiveBackMin, nothing changes.
TEST(Threads, MemoryGivenBackKeepsThePartialPagesAtBothEnds) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> buf(zyp::kGiveBackMin + 8 * page);
  auto value = [](size_t i) { return static_cast<unsigned char>(i * 7 + 1); };
  struct Case {
    int threads;
    size_t from, bytes;  // the block within buf
    bool gone;           // whether its whole pages go
  };
  const Case cases[] = {
      {4, page + 123, zyp::kGiveBackMin + 3 * page + 77, true},  // both ends mid-page
      {2, 0, buf.size(), true},                                  // the whole buffer
      {1, page + 123, zyp::kGiveBackMin + 3 * page, false},      // one thread
      {4, page, zyp::kGiveBackMin - 1, false},                   // too small
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = value(i);
    auto S = zyptest::fresh_state();
    S->threads = c.threads;
    unsigned char* p = buf.data() + c.from;
    zyp::give_back_pages(*S, p, c.bytes);
    const auto at = [&](const unsigned char* q) { return static_cast<size_t>(q - buf.data()); };
    const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
    const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + c.bytes) / page * page;
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < buf.size(); ++i) {
      const uintptr_t q = reinterpret_cast<uintptr_t>(buf.data() + i);
      const bool zero = c.gone && q >= b && q < e;
      if (buf[i] != (zero ? 0 : value(i)) && wrong++ == 0) first = i;
    }
    EXPECT_EQ(wrong, 0u) << c.threads << " threads, block at " << c.from << ": first wrong byte "
                         << first << " (block from " << at(p) << ")";
  }
}

TEST(Threads, GoldenScriptsOnAnyCount) {
  long long threaded = 0;
  int cases = 0;
  for (const auto& e : fs::directory_iterator(ZYP_GOLDEN_DIR)) {
    if (!e.is_directory() || !fs::exists(e.path() / "zypin")) continue;
    threaded += expect_same_on_any_count(zyptest::read_file(e.path() / "zypin"),
                                         e.path().filename().string(), 1);
    ++cases;
  }
  EXPECT_GT(cases, 200);
  // Most of the corpus's products are of one chunk; some take threads
  // (unit_*'s FastPath tests put many more against the term-by-term one).
  EXPECT_GT(threaded, 0);
}

// The expansion of the variables that own sums, after a command, takes
// them in the order the result meets them, also when the search for them
// runs in pieces: here u, w and v own sums and are met in the result in
// that order, each in a piece of its own on every count, and which one
// is expanded first shows in the peak of the terms.
TEST(Threads, SumsInAResultExpandedInOrderOnAnyCount) {
  const std::string script =
      "order x y z\n"
      "def a\nu\nw x\nv y\nx z\ny z\nz\n\n"
      "def u\n1\nx\n\n"
      "def v\n1\ny\ny^2\ny^3\ny^4\ny^5\ny^6\n\n"
      "def w\n1\nz\nz^2\n\n"
      "compute c = a\n"
      "print c\n"
      "end input\n";
  expect_same_on_any_count(script, "deferred sums", 1);
}

// A script on two sums of the terms below (and `more`): a, and q, a
// times (1 + x + y)^2, each term of a product with its own factors; the
// `commands` then work on them.
std::string two_sums(const std::string& head, const std::string& more, const std::string& before,
                     const std::string& commands) {
  const std::string terms =
      "1\nx\nx^2\n3 x y\n0.25 x^-2 z\ny z\n5 x^3 y^2 z\n0.5 x y^-1\n-7 x^4\nz^3\n";
  return head + "def a\n" + terms + more + "\n" + before +
         "def b\n1\nx\ny\n\ncompute p = b * b\ncompute q = p * a\n" + commands + "end input\n";
}

// Differentiation of a sum in pieces: lone factors x (kept as x^0),
// x^1 beside others (left out), other powers, terms without x, and what
// sends it back to the loop: an overflow (zyprat), values for the pool
// (zypbig), a full term or factor store, an exponent leaving 16 bits,
// declared derivatives (chains).
TEST(Threads, DerivativesOfLargeSumsOnAnyCount) {
  struct Case {
    const char* what;
    std::string more;    // more terms of a
    std::string before;  // commands before the products
    int nterm = 0, ntot = 0;
  };
  const std::vector<Case> cases = {
      {"plain", "", ""},
      // zyprat overflows in the first derivative
      {"overflow", "1000000000 x^3 y\n", ""},
      // a value zypbig holds in its pool
      {"pool", "123456789012345678901234567890123456789 x^2\n", ""},
      // x^-32768 lowered
      {"exponent", "x^-16384 y\n", "compute a = a * a\n"},
      // the term store, the factor store full in the second derivative
      {"nterm", "", "", 100},
      {"ntot", "", "", 0, 190},
  };
  for (const Case& c : cases) {
    for (const bool chains : {false, true}) {
      const std::string script =
          two_sums(std::string("order x y z w\n") + (chains ? "the derivative of y wrt x is w\n" : ""),
                   c.more, c.before, "di d = da/dx\ndi e = dq/dx\nprint d\nprint e\n");
      zyp::Caps caps;
      if (c.nterm != 0) caps.nterm = c.nterm;
      if (c.ntot != 0) caps.ntot = c.ntot;
      expect_same_on_any_count(script, std::string(c.what) + (chains ? " with chains" : ""), 1,
                               caps);
    }
  }
}

// A number for a variable in a sum, in pieces: terms without x, a lone
// x^k (kept as x^0), x beside other factors, negative powers divided
// exactly, and what sends it back to the loop: 0 to a negative power, an
// overflow (zyprat), values for the pool (zypbig).
TEST(Threads, NumbersForVariablesInLargeSumsOnAnyCount) {
  struct Case {
    const char* what;
    const char* number;
    std::string more;  // more terms of a
  };
  const std::vector<Case> cases = {
      {"whole", "2", ""},
      {"fraction", "-3/7", ""},
      {"decimal", "0.125", ""},
      {"zero to a negative power", "0", ""},
      {"overflow", "1000", "x^5 y\n"},
      {"pool", "12345678901234567890123", "x^6 z\n"},
  };
  for (const Case& c : cases) {
    const std::string script =
        two_sums("order x y z\n", c.more, "", "s " + std::string(c.number) + " for x in q\nprint q\n");
    expect_same_on_any_count(script, c.what, 1);
  }
}

// Their products are of one chunk nearly always; the sorts and the slot
// layout of every product run on the threads.
TEST(Threads, RandomScriptsOnAnyCount) {
  for (uint64_t seed = 1; seed <= 60; ++seed)
    expect_same_on_any_count(zypgen::make_script(seed), "seed " + std::to_string(seed), 1);
}

// f = a^n of the terms of `terms` (one a line), then g = f*(f+1), its
// count and print: the last product has some 10^5 pair products or more.
std::string power_product(const std::vector<std::string>& terms, int n, int maxe) {
  std::string s = "order e x y z\n";
  if (maxe >= 0) s += "maxe = " + std::to_string(maxe) + "\n";
  s += "np = 0\ndef a\n";
  for (const auto& t : terms) s += t + "\n";
  s += "\ndef one = 1\ncompute f = a\n";
  for (int k = 1; k < n; ++k) s += "compute f = f * a\n";
  s += "compute h = f + one\ncompute g = f * h\ncount c = g\nnp = 2\nprint c\nprint g\nend input\n";
  return s;
}

TEST(Threads, LargeProductsAndTheirReportsOnAnyCount) {
  struct Case {
    const char* what;
    std::vector<std::string> terms;
    int n, maxe;
    int nterm = 0, coefmem = 0;  // capacities (0: the default)
  };
  const std::vector<Case> cases = {
      // whole numbers within every build
      {"plain", {"1", "e", "x", "y", "z"}, 8, -1},
      // decimals: zypreal's sums in loop order; the fractions' denominators
      // end zyprat's run early
      {"decimals", {"1", "0.3 e", "1.7 x", "0.11 y", "2.3 z"}, 8, 5},
      // zyprat's overflow inside the last product; zypbig in 64 bits
      {"overflow", {"1", "2 e", "3 x", "y", "z"}, 8, -1},
      // zypbig's pool: values past 125 bits in every product
      {"pool", {"1000000007", "999999937 e", "x", "y", "998244353 z"}, 6, -1},
      // the pool's capacity reached inside the last product
      {"coefmem", {"1000000007", "999999937 e", "x", "y", "998244353 z"}, 6, -1, 0, 1},
      // the term store fills inside the last product
      {"nterm", {"1", "e", "x", "y", "z"}, 8, -1, 4000},
      // the product fits the term store, not the scratch store that packs it
      {"ntermt", {"1", "e", "x", "y", "z"}, 8, -1, 9000},
      // truncation cuts the rows
      {"truncated", {"1", "-1 e", "x", "2 y", "z"}, 9, 4},
  };
  long long threaded = 0;
  for (const Case& c : cases) {
    zyp::Caps caps = zyp::kDefaultCaps;
    caps.nterm = c.nterm != 0 ? c.nterm : 40000;
    caps.ntot = 8 * caps.nterm;
    if (c.coefmem != 0) caps.coefmem = c.coefmem;
    const std::string script = power_product(c.terms, c.n, c.maxe);
    threaded += expect_same_on_any_count(script, c.what, 0, caps);
    expect_same_on_any_count(script, std::string(c.what) + " (every product)", 1, caps);
  }
  EXPECT_GT(threaded, 0);
}

// The products are the same as without the fast paths at all (the
// term-by-term algorithms), on threads too.
TEST(Threads, LargeProductAgainstTheTermByTermProduct) {
  const std::string script = power_product({"1", "e", "x", "-1 y", "z"}, 7, 6);
  zyp::RunOptions slow;
  slow.caps.nterm = 40000;
  slow.caps.ntot = 320000;
  slow.fast_paths = false;
  const zyp::RunResult want = zyp::run(script, zyptest::fixed_clock, slow);
  const Outcome got = run_on(script, 8, 1, slow.caps);
  EXPECT_EQ(first_diff(want.out, got.r.out), "");
  EXPECT_GT(got.threaded, 0);
}

}  // namespace
