// Exact coefficients of any size (zypbig): arithmetic against GMP across the
// word boundaries, the reader, the long texts of each output form, the
// reclamation of large values, and closed forms computed by whole runs.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "coef/coef.h"
#include "read/read.h"
#include "store/store.h"
#include "driver/driver.h"
#include "support.h"

namespace {

using zyp::Coef;
using zyp::State;

std::unique_ptr<State> fresh() { return zyptest::fresh_state(); }

// n/d exactly as written (the reader keeps a fraction as it is).
Coef read(State& S, const std::string& text) {
  zyptest::set_line(S, text);
  Coef c;
  zyp::rdcoef(S, 1, c);
  return c;
}
Coef coef(State& S, const mpq_class& q) { return read(S, q.get_str()); }

// Numerator and denominator as the statement text shows them.
std::pair<std::string, std::string> parts(State& S, Coef c) {
  S.cf[7] = c;
  std::string t = zyp::coef_stmt_text(S, 7);
  if (t == "+") return {"1", "1"};
  if (t == "-") return {"-1", "1"};
  if (t[0] == '+') t.erase(0, 1);
  const size_t slash = t.find('/');
  std::string n = t.substr(0, slash), d = slash == std::string::npos ? "1." : t.substr(slash + 1);
  n.pop_back();                          // "n."
  if (d.back() == '.') d.pop_back();     // "d." beyond 32 bits
  return {n, d};
}
mpq_class value(State& S, Coef c) {
  auto [n, d] = parts(S, c);
  mpq_class q{mpz_class(n), mpz_class(d)};
  q.canonicalize();
  return q;
}
// The result is q in lowest terms, held as the reader holds q (when q's
// text fits a command line).
void expect_exact(State& S, Coef c, const mpq_class& q, const std::string& what) {
  auto [n, d] = parts(S, c);
  EXPECT_EQ(n + "/" + d, q.get_num().get_str() + "/" + q.get_den().get_str()) << what;
  if (q.get_str().size() < 120) {
    EXPECT_TRUE(zyp::coef_eq_if(c, coef(S, q))) << what << " is not held in its smallest form";
  }
}

// Values on both sides of 32, 64 and 125 bits and far beyond.
std::vector<mpq_class> sample_values() {
  std::vector<mpz_class> ints = {0, 1, 2, 3, 7, 1000003};
  for (int b : {31, 32, 62, 63, 64, 65, 124, 125, 126, 127, 128, 200}) {
    mpz_class p = mpz_class(1) << b;
    ints.push_back(p - 1);
    ints.push_back(p);
    ints.push_back(p + 1);
  }
  ints.push_back(mpz_class("340282366920938463463374607431768211297"));  // a prime near 2^128
  std::vector<mpq_class> v;
  std::mt19937 rng(12);
  for (const auto& n : ints) {
    v.emplace_back(n);
    v.emplace_back(-n);
  }
  for (int k = 0; k < 60; ++k) {
    mpq_class q(ints[rng() % ints.size()], ints[1 + rng() % (ints.size() - 1)]);
    q.canonicalize();
    if (rng() % 2) q = -q;
    if (q.get_str().size() < 120) v.push_back(q);  // read from one command line
  }
  return v;
}

TEST(BigArith, AgreesWithGmpAcrossWordBoundaries) {
  auto S = fresh();
  const auto vals = sample_values();
  for (const auto& x : vals) {
    const Coef a = coef(*S, x);
    expect_exact(*S, a, x, "read " + x.get_str());
    expect_exact(*S, zyp::coef_neg(*S, a), -x, "-(" + x.get_str() + ")");
    expect_exact(*S, zyp::coef_minus_one(*S, a), x - 1, x.get_str() + " - 1");
    if (x != 0) expect_exact(*S, zyp::coef_recip(*S, a), 1 / x, "1/" + x.get_str());
    for (int e : {2, 3, -2, 5}) {
      if (x == 0 && e < 0) continue;
      mpq_class p = 1;
      for (int k = 0; k < (e < 0 ? -e : e); ++k) p *= x;
      if (e < 0) p = 1 / p;
      expect_exact(*S, zyp::coef_powmul(*S, zyp::coef_int(3), a, e, "zero"), 3 * p,
                   x.get_str() + "^" + std::to_string(e));
    }
    for (const auto& y : vals) {
      const Coef b = coef(*S, y);
      const std::string xy = x.get_str() + " , " + y.get_str();
      expect_exact(*S, zyp::coef_mul(*S, a, b), x * y, "mul " + xy);
      expect_exact(*S, zyp::coef_add(*S, a, b), x + y, "add " + xy);
      if (y != 0) expect_exact(*S, zyp::coef_div(*S, a, b), x / y, "div " + xy);
      EXPECT_EQ(zyp::coef_cmp(a, b), cmp(x, y) < 0 ? -1 : (cmp(x, y) > 0 ? 1 : 0)) << xy;
      EXPECT_EQ(zyp::coef_eq_if(a, b), x == y) << xy;
    }
  }
}

TEST(BigArith, FastPathsKeepWhatZypratKeeps) {
  auto S = fresh();
  const std::string big = "123456789012345678901234567890123456789012345678";
  // Multipliers of +-1 and sign changes leave a fraction unreduced.
  const Coef r = read(*S, "6/4"), q = read(*S, big + "0/" + big + "0");
  EXPECT_EQ(parts(*S, zyp::coef_scale(*S, r, zyp::coef_int(-1))).first, "-6");
  EXPECT_EQ(parts(*S, zyp::coef_scale(*S, q, zyp::coef_int(-1))).second, big + "0");
  EXPECT_EQ(parts(*S, zyp::coef_neg(*S, q)).first, "-" + big + "0");
  // Any other product reduces.
  expect_exact(*S, zyp::coef_mul(*S, q, zyp::coef_one()), 1, "q * 1");
  expect_exact(*S, zyp::coef_scale(*S, q, zyp::coef_int(2)), 2, "q scaled by 2");
  // Zero over a long denominator is zero but not the zero sum.
  const Coef z = read(*S, "0/" + big);
  EXPECT_TRUE(zyp::coef_is_zero(z));
  EXPECT_FALSE(zyp::coef_is_zero_sum(z));
  EXPECT_TRUE(zyp::coef_denominator_ok(z));
  EXPECT_TRUE(zyp::coef_is_zero_sum(zyp::coef_mul(*S, z, zyp::coef_one())));
  // A long numerator over 0 as read ends the run where it is reduced.
  const Coef bad = read(*S, big + "/0");
  S->out.clear();
  EXPECT_TRUE(zyptest::reported(*S, [&] { zyp::coef_mul(*S, bad, zyp::coef_one()); }));
  EXPECT_EQ(zyptest::kind_line(S->out), " gcdout1 ");
  S->out.clear();
  EXPECT_TRUE(zyptest::reported(*S, [&] { zyp::coef_powmul(*S, zyp::coef_one(), bad, 2, "zero"); }));
  EXPECT_EQ(zyptest::kind_line(S->out), " gcdout1 ");
  // Powers: exact for any exponent, zero to a negative power refused.
  mpq_class p = 1;
  for (int k = 0; k < 30000; ++k) p *= mpq_class(2, 3);
  expect_exact(*S, zyp::coef_powmul(*S, zyp::coef_one(), read(*S, "2/3"), 30000, "zero"), p, "(2/3)^30000");
  S->out.clear();
  EXPECT_TRUE(zyptest::reported(*S, [&] { zyp::coef_powmul(*S, zyp::coef_one(), z, -1, "   subn3"); }));
  EXPECT_EQ(zyptest::kind_line(S->out), "    subn3");
}

TEST(BigArith, WhatStaysBounded) {
  auto S = fresh();
  const Coef huge = read(*S, "100000000000000000000000000000");
  int k = -1;
  EXPECT_FALSE(zyp::coef_term_number(huge, k));
  S->out.clear();
  zyp::coef_bad_term_line(*S, huge, "k", 1);
  EXPECT_EQ(S->out, " bad term number  100000000000000000000000000000           1     k\n");
  struct Case {
    const char* text;
    bool diff;            // differentiation order, else named exponent
    const char* tag;
  } cases[] = {
      {"40000", false, "getexp13"}, {"100000000000000000000000000000", false, "getexp13"},
      {"1/100000000000000000000000000000", false, "getexp11"},
      {"100000000000000000000000000000", true, "  expo16"},
      {"-100000000000000000000000000000", true, "  expo16"},
      {"3/100000000000000000000000000000", true, "comput15"},
  };
  for (const auto& c : cases) {
    const Coef a = read(*S, c.text);
    S->out.clear();
    if (c.diff) EXPECT_TRUE(zyptest::reported(*S, [&] { zyp::coef_diff_order(*S, a); })) << c.text;
    else EXPECT_TRUE(zyptest::reported(*S, [&] { zyp::coef_exponent(*S, a); })) << c.text;
    EXPECT_EQ(zyptest::kind_line(S->out), std::string(" ") + c.tag) << c.text;
  }
}

// ------------------------------------------------------------ reader

TEST(BigReader, NumbersOfAnyLength) {
  auto S = fresh();
  struct Case {
    const char* line;
    const char* n;
    const char* d;
  } cases[] = {
      {"123456789012345678901234567890 x", "123456789012345678901234567890", "1"},
      {"- 0.49999999999999", "-49999999999999", "100000000000000"},
      {"3.14159265358979323846264338327950288", "19634954084936207740391521145496893",
       "6250000000000000000000000000000000"},
      {"0.1250000000000000000000000", "1", "8"},        // a decimal is reduced
      {"600.0000000000001", "6000000000000001", "10000000000000"},
      {"12345678901234567890 / 12345678901234567890", "12345678901234567890",
       "12345678901234567890"},                          // a fraction stays as written
      {"5/0", "5", "0"},
  };
  for (const auto& c : cases) {
    auto [n, d] = parts(*S, read(*S, c.line));
    EXPECT_EQ(n + "/" + d, std::string(c.n) + "/" + c.d) << c.line;
  }
}

TEST(BigReader, TermRangesOfAnyLength) {
  // zyprat stops on the bound beyond 32 bits (" ovflow1"); zypbig clips it
  // to the sum's length, and a first bound past the end is refused.
  const std::string head = "order e x\ndef z\n1\nx\n2 x^2\n\n";
  auto r = zyptest::run_checked(head + "ex w = terms 2-123456789012345678901234567890 of z\n"
                                       "print w\nend input\n");
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  EXPECT_NE(r.result.out.find(" print w\n   1                  1     x\n"
                              "   2                  2     x^2\n end input"),
            std::string::npos)
      << r.result.out;
  r = zyptest::run_checked(head + "ex w = terms 99999999999999999999-99999999999999999999 of z\n"
                                  "end input\n");
  EXPECT_EQ(zyptest::kind_line(r.result.out), " extrct7 ") << r.result.out;
}

// ------------------------------------------------------------ texts

TEST(BigText, LongCoefficientsWidenTheirField) {
  auto S = fresh();
  const std::string n40 = "1234567890123456789012345678901234567890";
  const std::string d30 = "100000000000000000000000000001";
  struct Case {
    std::string c;
    std::string print, stmt, dump;
  } cases[] = {
      // within zyprat's range: zyprat's texts
      {"-3/4", std::string(17, ' ') + "-3/4  ", "-3./4", "       7   -3    4    0    0"},
      {"123456", std::string(13, ' ') + "123456" + std::string(4, ' '), "+123456.",
       "       7*****    1    0    0"},
      // beyond it: every digit, the field widened
      {n40, " " + n40, "+" + n40 + ".", "       7 " + n40 + "    1    0    0"},
      {"-1/" + d30, std::string(10, ' ') + "-1/" + d30, "-1./" + d30 + ".",
       "       7   -1 " + d30 + "    0    0"},
      {"-" + n40 + "/" + d30, " -" + n40 + "/" + d30, "-" + n40 + "./" + d30 + ".",
       "       7 -" + n40 + " " + d30 + "    0    0"},
      {"7/4294967296", std::string(11, ' ') + "7/4294967296", "+7./4294967296.",
       "       7    7 4294967296    0    0"},
  };
  for (const auto& c : cases) {
    S->cf[7] = read(*S, c.c);
    S->itb[7] = S->ite[7] = 0;
    std::string print = c.print;
    if (print.size() < 23) print.resize(23, ' ');
    EXPECT_EQ(zyp::coef_print_field(*S, 7), print) << c.c;
    EXPECT_EQ(zyp::coef_stmt_text(*S, 7), c.stmt) << c.c;
    EXPECT_EQ(zyp::coef_dump_group(*S, 7), c.dump) << c.c;
  }
  // Slot numbers past their columns widen the group as in zyprat.
  S->cf[7] = read(*S, "5");
  S->itb[7] = 123456;
  S->ite[7] = 1234567;
  EXPECT_EQ(zyp::coef_dump_group(*S, 7), "       7    5    11234561234567");
}

TEST(BigText, LongCoefficientsInWholeRuns) {
  std::string n = "-";
  for (int k = 0; k < 12; ++k) n += "1234567890";  // 120 digits
  const std::string script = "order e x\ndef a\n" + n + " x^2\n3/4 x\n\nprint a\nform a\ndump\nend input\n";
  auto r = zyptest::run_checked(script);
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  EXPECT_TRUE(r.store_faults.empty());
  const auto lines = zyptest::lines_of(r.result.out);
  bool printed = false, dumped = false;
  std::string form;  // the statement lines from the first
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "   2 " + n + " x^2") printed = true;
    if (lines[i].find("       2 " + n + "    1") != std::string::npos) dumped = true;
    if (lines[i].rfind("      a=", 0) == 0)
      for (size_t j = i; j < lines.size() && (j == i || lines[j].rfind("     .", 0) == 0); ++j) {
        EXPECT_LE(lines[j].size(), 72u) << lines[j];
        form += lines[j].substr(j == i ? 8 : 6);
      }
  }
  EXPECT_TRUE(printed) << r.result.out;
  EXPECT_TRUE(dumped) << r.result.out;
  std::string joined;
  for (char c : form) if (c != ' ') joined += c;
  EXPECT_EQ(joined, "+3./4*x" + n + ".*x**2") << r.result.out;
}

// A caller's bound on coefficient size (fuzzing) ends the run at the
// first value past it, whatever command makes it; without one the same
// script runs to its end.
TEST(BigArith, CoefficientBoundEndsTheRun) {
  const std::string script =
      "order e x\ndef a\n3/7 x\n\ndef b\na^200\n\nend input\n";
  zyp::RunOptions opt;
  EXPECT_EQ(zyp::run(script, zyptest::fixed_clock, opt).status, 0);
  opt.max_coef_bits = 1000;  // 3^200/7^200 takes about 880 bits
  EXPECT_EQ(zyp::run(script, zyptest::fixed_clock, opt).status, 0);
  opt.max_coef_bits = 500;
  EXPECT_EQ(zyp::run(script, zyptest::fixed_clock, opt).status, 3);
}

// ------------------------------------------------------------ the pool

TEST(BigPool, CollectionKeepsHeldValuesAndReusesTheRest) {
  auto S = fresh();
  const mpq_class kept("98765432109876543210987654321098765432109876543210/7");
  S->nt = 2;
  S->cf[2] = coef(*S, kept);
  S->cft[5] = coef(*S, -kept);
  std::map<int64_t, bool> garbage;  // pool addresses of values no term holds
  Coef x = coef(*S, kept);
  for (int k = 0; k < 5000; ++k) {
    x = zyp::coef_mul(*S, x, zyp::coef_int(3));
    garbage[x.n] = true;
  }
  zyp::coef_collect(*S);
  EXPECT_EQ(value(*S, S->cf[2]), kept);
  EXPECT_EQ(value(*S, S->cft[5]), -kept);
  const Coef again = zyp::coef_mul(*S, S->cf[2], zyp::coef_int(5));
  EXPECT_TRUE(garbage.count(again.n)) << "a freed entry is handed out again";
  EXPECT_EQ(value(*S, again), 5 * kept);
  EXPECT_EQ(value(*S, S->cf[2]), kept);
}

// The product loops' own values: a product never shares an operand's
// entry (times 1 gives a copy), and an accumulation gives back what it
// replaces but never the entry it returns (plus 0 returns acc itself).
TEST(BigPool, OwnValuesOfTheProductLoops) {
  auto S = fresh();
  const mpq_class q("98765432109876543210987654321098765432109876543210/7");
  const Coef a = coef(*S, q);
  const Coef once = zyp::coef_mul_own(*S, a, zyp::coef_int(1));
  EXPECT_NE(once.n, a.n);
  EXPECT_EQ(value(*S, once), q);
  const Coef same = zyp::coef_add_own(*S, once, zyp::coef_zero());
  EXPECT_EQ(same.n, once.n);
  Coef acc = zyp::coef_mul_own(*S, a, zyp::coef_int(2));
  for (int k = 0; k < 100; ++k) acc = zyp::coef_add_own(*S, acc, zyp::coef_mul_own(*S, a, a));
  EXPECT_EQ(value(*S, acc), 2 * q + 100 * q * q);
  EXPECT_EQ(value(*S, a), q);
  EXPECT_EQ(value(*S, same), q);
  EXPECT_LT(zyp::coef_pool_size(*S), 10u) << "the accumulation reuses what it gives back";
}

// A product of sums with large coefficients holds its live values only:
// the pool grows with the terms of the result, not with the 3,600 term
// products, and the result is the term-by-term one.
TEST(BigPool, ProductHoldsOnlyLiveValues) {
  std::string script = "order x y\ndef a\n";
  for (int k = 0; k < 60; ++k)
    script += "1234567890123456789012345678901234567890" + std::to_string(100 + k) + "/" +
              std::to_string(1 + k % 4) + " x^" + std::to_string(k % 30) + " y^" +
              std::to_string(k / 30) + "\n";
  script += "\ndef b = a a\nprint b\nend input\n";
  std::string out[2];
  size_t pool = 0;
  for (int fast = 0; fast < 2; ++fast) {
    zyp::RunOptions o;
    o.fast_paths = fast == 1;
    o.caps.ninch = 20000;
    o.after_command = [&pool](State& S) { pool = zyp::coef_pool_size(S); };
    const auto r = zyp::run(script, zyptest::fixed_clock, o);
    ASSERT_EQ(r.status, 0) << r.out;
    out[fast] = r.out;
  }
  EXPECT_EQ(out[1], out[0]);
  EXPECT_LT(pool, 400u);
}

// A compaction that moves a sum as a block (it has nothing to drop) skips
// the rebuild through the scratch store, but the collection keeps what
// that store holds: it must hold the same large values as after the
// rebuild, the sum's own in place of older ones (which the collection may
// then free) and the older ones past the sum.
TEST(BigPool, BlockMoveLeavesTheScratchValuesOfTheRebuild) {
  const mpq_class big("98765432109876543210987654321098765432109876543210/7");
  const int n = 40;
  auto S = fresh();
  const int x = ++S->nv, v = ++S->nv;
  S->lpv[x] = S->lpv[v] = 1;
  // the sum of v: n terms, one slot each, every third value large, after
  // a gap below it (so that the block moves)
  const int first = S->nt + 3;
  for (int i = 0; i < n; ++i) {
    const int t = first + i, k = S->itetop + 2 + i;
    S->cf[t] = i % 3 == 0 ? coef(*S, big + i) : zyp::coef_int(i + 1);
    S->itb[t] = S->ite[t] = k;
    S->ivar[k] = x;
    S->iexp[k] = i + 1;
  }
  S->nt = first + n - 1;
  S->itetop = S->ite[S->nt];
  S->maxnt = S->nt;
  S->maxite = S->itetop;
  S->ns += 1;
  S->ios[v] = S->ns;
  S->iosi[S->ns] = v;
  S->isb[v] = first;
  S->ise[v] = S->nt;
  S->minios = S->ns;
  // older values in the scratch store, large ones within the sum's reach
  // and beyond it
  for (int i = 1; i <= n + 5; ++i)
    S->cft[i] = i % 4 == 1 ? coef(*S, -big - i) : zyp::coef_int(-i);
  auto R = std::make_unique<State>(*S);  // shares the pool: no collection
  S->fast_paths = true;
  R->fast_paths = false;  // the rebuild through the scratch store
  zyp::pack(*S);
  zyp::pack(*R);
  ASSERT_EQ(S->isb[v], R->isb[v]);
  ASSERT_NE(S->isb[v], first) << "the sum must move";
  int large = 0;
  for (int i = 1; i <= S->NTERMT; ++i) {
    const bool a = S->cft[i].dh == zyp::cfg::kBigMark, b = R->cft[i].dh == zyp::cfg::kBigMark;
    ASSERT_EQ(a, b) << "scratch term " << i;
    if (b) {
      EXPECT_EQ(S->cft[i].n, R->cft[i].n) << "scratch term " << i;
      ++large;
    }
  }
  EXPECT_EQ(large, (n + 2) / 3 + 2);  // the sum's own and two older ones past it
}

// ------------------------------------------------------------ packed store

// The term store keeps most values in two words and the rest whole beside
// them: every Coef must come back with the same bytes, whichever form it
// took, also when a term changes form, in a copy of the table, and from
// the all-zero start (0/0).
TEST(BigStore, EveryCoefficientComesBackAsStored) {
  const int64_t M = INT64_MIN, X = INT64_MAX, D = int64_t{1} << 61;
  const int64_t top = int64_t{1} << 61;  // high word of +-2^125
  const Coef cases[] = {
      {0, 1, 0, 0},      {1, 1, 0, 0},        {-1, 1, 0, 0},         {X, 1, 0, 0},
      {M, 1, 0, 0},      {0, 1, top - 1, 0},  {-1, 1, top - 1, 0},   // just below 2^125
      {0, 1, -top, 0},   {0, 1, top, 0},      {-1, 1, -top - 1, 0},  // -2^125 and beyond
      {0, 1, X, 0},      {5, 1, M, 0},        {3, 4, 0, 0},          {-3, 4, 0, 0},
      {X, D - 1, 0, 0},  {M, -D, 0, 0},       {1, D, 0, 0},          {1, -D - 1, 0, 0},
      {7, 0, 0, 0},      {0, 0, 0, 0},        {2, -6, 0, 0},         {3, M, 0, 0},
      {1, 1, 0, 1},      {4, 5, 1, 0},        {9, 2, -1, 3},         {0, 1, 0, 7},
      {0x1000, 1, 1, M}, {0x1000, 0, -1, M},  {0x1000, 1, 0, M},     {0x1000, 2, 1, M},
      {0x1000, 1, 2, M}, {-8, 0, -2, M},
  };
  auto S = fresh();
  auto same = [](Coef a, Coef b) { return a.n == b.n && a.d == b.d && a.nh == b.nh && a.dh == b.dh; };
  const Coef start = S->cf[S->NTERM + 4];
  EXPECT_TRUE(same(start, Coef{})) << "untouched terms are 0/0";
  const int n = static_cast<int>(std::size(cases));
  for (int i = 0; i < n; ++i) S->cf[10 + i] = cases[i];
  // each term once more in every other form
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      S->cf[5] = cases[j];
      S->cf[5] = cases[i];
      ASSERT_TRUE(same(S->cf[5], cases[i])) << "case " << i << " after " << j;
    }
  }
  const State copy(*S);
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(same(S->cf[10 + i], cases[i])) << "case " << i;
    EXPECT_TRUE(same(copy.cf[10 + i], cases[i])) << "copy, case " << i;
  }
  // each term copied from another, over every other form
  for (int i = 0; i < n; ++i) {
    S->cf[4] = S->cf[10 + (i + 1) % n];
    S->cf[4] = S->cf[10 + i];
    EXPECT_TRUE(same(S->cf[4], cases[i])) << "copy of case " << i;
  }
}

// ------------------------------------------------------------ closed forms

// Coefficients of the printed sum `name`, by term, from the print lines.
std::vector<mpq_class> printed(const std::string& out) {
  std::vector<mpq_class> v;
  const std::regex term(R"(^ +\d+ +(-?\d+)(/(\d+))?( |$))");
  for (const auto& l : zyptest::lines_of(out)) {
    std::smatch m;
    if (!std::regex_search(l, m, term)) continue;
    mpq_class q(mpz_class(m[1].str()), mpz_class(m[3].matched ? m[3].str() : "1"));
    q.canonicalize();
    v.push_back(q);
  }
  return v;
}

TEST(BigClosedForms, BinomialSeriesOfMinusOneHalf) {
  auto r = zyptest::run_checked(
      "order e x\ndef a\n1\nx\n\ndef p = -0.5\nnb = 40\ncompute r = a ^ p\nprint r\n"
      "end input\n");
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  const auto c = printed(r.result.out.substr(r.result.out.find(" print r")));
  ASSERT_EQ(c.size(), 41u) << r.result.out;
  for (int k = 0; k <= 40; ++k) {
    mpz_class binom, four;
    mpz_bin_uiui(binom.get_mpz_t(), 2 * k, k);
    mpz_ui_pow_ui(four.get_mpz_t(), 4, k);
    mpq_class want(binom, four);
    want.canonicalize();
    if (k % 2) want = -want;
    EXPECT_EQ(c[k], want) << "x^" << k;
  }
}

TEST(BigClosedForms, TaylorFactorialsPast13) {
  auto r = zyptest::run_checked(
      "order e t\nthe derivative of u wrt t is u\ndef s = u\ntaylor = 25\ntaylor s in t\n"
      "print s\nend input\n");
  ASSERT_EQ(r.result.status, 0) << r.result.out;
  EXPECT_NE(r.result.out.find(" 1/6227020800 t^13 u"), std::string::npos) << r.result.out;
  EXPECT_NE(r.result.out.find(" 1/15511210043330985984000000 t^25 u"), std::string::npos)
      << r.result.out;
}

TEST(BigClosedForms, ProductValueAtOne) {
  // f = (1 + x + y + z + w)^10, g = f * (f + 1): the coefficients of g add
  // up to g(1, 1, 1, 1) = 5^10 (5^10 + 1); the largest lie beyond 32 bits.
  zyp::RunOptions o;
  o.caps.nterm = 30000;
  o.caps.ntot = 200000;
  const auto r = zyp::run(
      "order e x y z w\ndef a\n1\nx\ny\nz\nw\n\ndef p = 10\nnb = 10\ncompute f = a ^ p\n"
      "def u = 1\ncompute h = f + u\ncompute g = f * h\nprint g\nend input\n",
      zyptest::fixed_clock, o);
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() - std::min<size_t>(r.out.size(), 2000));
  const auto c = printed(r.out.substr(r.out.find(" print g")));
  EXPECT_EQ(c.size(), 10626u);
  mpq_class sum = 0, top = 0;
  for (const auto& q : c) {
    sum += q;
    top = std::max(top, q);
  }
  const mpz_class f1 = 9765625;
  EXPECT_EQ(sum, f1 * (f1 + 1));
  EXPECT_GT(top, mpq_class(INT32_MAX));
}

}  // namespace
