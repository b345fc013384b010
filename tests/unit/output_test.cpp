// Printing, the store dump and program statements (both programs): the
// cases a golden script cannot show compactly, such as sums of more than
// 999 terms, terms far longer than the print buffer and the store tops
// standing one past their capacity inside a fatal report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "monitor/monitor.h"
#include "support.h"

namespace {

constexpr bool kReal = zyp::cfg::kReal;

using zyptest::lines_of;

// Index of the first line equal to `l` (the echo of a command), or -1.
long find_line(const std::vector<std::string>& v, const std::string& l) {
  for (size_t k = 0; k < v.size(); ++k)
    if (v[k] == l) return static_cast<long>(k);
  return -1;
}

std::string echo(const std::string& cmd) { return zyp::cfg::kLead + cmd; }

// Term number field of a print record.
std::string number_field(int n) {
  return kReal ? zyp::fi(n, 3) : " " + zyp::fi(n, 3);
}

// "def NAME" followed by one term line per power 0..n-1 of `var`.
std::string power_sum(const std::string& name, const std::string& var, int n) {
  std::string s = "def " + name + "\n1\n";
  for (int k = 1; k < n; ++k) s += var + "^" + std::to_string(k) + "\n";
  return s + "\n";
}

// A one-term definition of seven factors with 15-character names.
std::string long_factors(const std::string& name, char letter) {
  std::string s = "def " + name + " =";
  for (int k = 1; k <= 7; ++k)
    s += " " + std::string(14, letter) + std::to_string(k);
  return s + "\n";
}

TEST(Print, TermNumbersRestartAfter999) {
  // 32 x 32 distinct products: a sum of 1024 terms.
  std::string script = "order e x y\n" + power_sum("a", "x", 32) +
                       power_sum("b", "y", 32) + "def c = a b\nprint c\nend input\n";
  auto c = zyptest::run_checked(script);
  ASSERT_EQ(c.result.status, 0) << c.result.out;
  auto v = lines_of(c.result.out);
  long at = find_line(v, echo("print c"));
  ASSERT_GE(at, 0);
  ASSERT_GT(v.size(), static_cast<size_t>(at + 1024));
  for (int i = 1; i <= 1024; ++i) {
    const std::string& l = v[at + i];
    ASSERT_EQ(l.substr(0, number_field(0).size()), number_field(i % 1000))
        << "record " << i << ": " << l;
  }
  EXPECT_EQ(v[at + 1025], echo("end input"));
  EXPECT_TRUE(c.store_faults.empty());
}

struct LongCase {
  const char* name;
  const char* extra;      // last factor of the product
  const char* want_tag;   // kind line of the report
};

TEST(Print, TermFarBeyondTheBufferEndsTheRun) {
  // 28 factors of 16 positions each: far more than the two print lines.
  const LongCase cases[] = {
      {"length", "z", kReal ? "print3  " : "   print3"},
      // An exponent of 100 anywhere in the term is reported first: the
      // exponent is checked while the factors are laid out, the length
      // after them.
      {"exponent", "z^100", kReal ? "print2  " : "   print2"},
      {"negative exponent", "z^-100", kReal ? "print2  " : "   print2"},
  };
  for (const auto& k : cases) {
    std::string script = "order e x\n" + long_factors("a", 'a') +
                         long_factors("b", 'b') + long_factors("c", 'c') +
                         long_factors("d", 'd') + "def t = a b c d " +
                         k.extra + "\nprint t\nend input\n";
    auto c = zyptest::run_checked(script);
    EXPECT_EQ(c.result.status, 1) << k.name;
    auto v = lines_of(c.result.out);
    long at = find_line(v, echo("print t"));
    ASSERT_GE(at, 0) << k.name;
    EXPECT_EQ(v[at + 1], k.want_tag) << k.name;
  }
}

TEST(Print, LinesOfEarlierTermsStayBeforeTheReport) {
  auto c = zyptest::run_checked(
      "order e x\ndef s\n1\nx\nx^100\n\nprint s\nend input\n");
  EXPECT_EQ(c.result.status, 1);
  auto v = lines_of(c.result.out);
  long at = find_line(v, echo("print s"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(v[at + 1].substr(0, number_field(1).size()), number_field(1));
  EXPECT_EQ(v[at + 2].substr(0, number_field(2).size()), number_field(2));
  EXPECT_EQ(v[at + 3], kReal ? "print2  " : "   print2");
}

TEST(Dump, FatalReportWithTheTermTopPastItsCapacity) {
  // 51 x 50 product terms exceed NTERM while the product is built; the
  // report's dump then lists the row that holds term NTERM + 1.
  std::string script = "order e x y\nndump = 1\n" + power_sum("a", "x", 51) +
                       power_sum("b", "y", 50) + "def c = a b\nend input\n";
  auto c = zyptest::run_checked(script);
  ASSERT_EQ(c.result.status, 1);
  auto v = lines_of(c.result.out);
  const std::string heading = zyp::kDumpHeading;
  long h = find_line(v, heading);
  ASSERT_GE(h, 0) << c.result.out.substr(0, 2000);
  // Term rows from term 1 up to the row of term 2501.
  const int rows = (zyp::kDefaultCaps.nterm + 1 + 3) / 4;
  const std::string lead = zyp::cfg::kLead;
  const int w = kReal ? 9 : 8;
  EXPECT_EQ(v[h + 1].substr(0, lead.size() + w), lead + zyp::fi(1, w));
  EXPECT_EQ(v[h + rows].substr(0, lead.size() + w), lead + zyp::fi(zyp::kDefaultCaps.nterm + 1, w));
  EXPECT_EQ(v[h + rows + 1], " ");
  EXPECT_EQ(v.back().rfind(kReal ? "time used=" : " time used=", 0), 0u);
}

TEST(Dump, FatalReportAfterTheDerivativeTableOverflowed) {
  // The 71st definition ends the run with nd one past NDER; the dump lists
  // the NDER stored definitions only.
  std::string script = "order e\nndump = 1\n";
  for (int k = 1; k <= zyp::kDefaultCaps.nder + 1; ++k)
    script += "the derivative of a" + std::to_string(k) + " wrt e is d\n";
  script += "end input\n";
  auto c = zyptest::run_checked(script);
  ASSERT_EQ(c.result.status, 1);
  auto v = lines_of(c.result.out);
  const std::string lead = zyp::cfg::kLead;
  int counters = 0, defs = 0;
  std::string last;
  bool in_dump = false;  // echoes and the report's input line look alike
  for (auto& l : v) {
    if (l.rfind(lead + "nd= 71 ", 0) == 0) ++counters;
    if (l == zyp::kDumpHeading) in_dump = true;
    if (in_dump && l.rfind(lead + "the derivative of", 0) == 0) {
      ++defs;
      last = l;
    }
  }
  EXPECT_EQ(counters, 1);
  EXPECT_EQ(defs, zyp::kDefaultCaps.nder);
  // a70 is variable 73: "?", e, a1, d, then a2 .. a70 from number 5 on
  EXPECT_EQ(last, lead + "the derivative of  73 wrt   2 is d");
}

TEST(Statements, NameIsEnteredEvenWhenNothingIsWritten) {
  std::vector<int> nv;
  auto r = zyp::run("np = 0\nform abc\nnp = 2\nform abc\nend input\n",
                    zyptest::fixed_clock, [&nv](zyp::State& S) { nv.push_back(S.nv); });
  ASSERT_EQ(r.status, 0);
  ASSERT_GE(nv.size(), 2u);
  EXPECT_EQ(nv[1], 2);  // "abc" became variable 2 at np = 0
  auto v = lines_of(r.out);
  long at = find_line(v, echo("form abc"));
  ASSERT_GE(at, 0);
  EXPECT_EQ(v[at + 1], echo("end input"));  // no sum: no statement
}

}  // namespace
