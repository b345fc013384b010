// Number readers and the coefficient operations whose outcome is the same
// in both programs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "coef/coef.h"
#include "read/read.h"
#include "driver/driver.h"
#include "input/input.h"
#include "support.h"

namespace {

using zyp::Bombed;
using zyp::Coef;
using zyp::State;
namespace tag = zyp::tag;
constexpr bool kReal = zyp::cfg::kReal;
const std::string kLead = zyp::cfg::kLead;

std::unique_ptr<State> fresh() { return zyptest::fresh_state(); }

void setline(State& S, const std::string& t) { zyptest::set_line(S, t); }

using zyptest::kind_line;

// The two programs put different text before the tag; kLead supplies it, so one expectation serves
// both.
std::string kind3(const char* t) { return kLead + t; }

#define EXPECT_FATAL(S, stmt, line)          \
  do {                                       \
    (S).out.clear();                         \
    EXPECT_TRUE(zyptest::reported((S), [&] { stmt; })); \
    EXPECT_EQ(kind_line((S).out), (line));   \
  } while (0)

// Gives the variable named `name` a sum whose first coefficient is c.
int define(State& S, const char* name, Coef c) {
  // The name is entered by way of the input line, so define overwrites that line, and a test has
  // to set its own line afterwards.
  setline(S, name);
  int v = zyp::numv(S, 1, 127).num;
  // A new term and a new sum are appended. Equal isb and ise make the sum one term long, and ios
  // and iosi must stay inverse to each other: variable v points to sum ns, and that sum points
  // back to v.
  S.nt += 1;
  S.isb[v] = S.ise[v] = S.nt;
  S.cf[S.nt] = c;
  S.ns += 1;
  S.ios[v] = S.ns;
  S.iosi[S.ns] = v;
  return v;
}

Coef half() {
  // coef_div needs a State, and one static State serves all calls. The value is made by division
  // because the layout of Coef differs between the two programs.
  static auto S = fresh();
  return zyp::coef_div(*S, zyp::coef_int(1), zyp::coef_int(2));
}

// ------------------------------------------------------------ idigit, getint

TEST(CoefReaders, DigitValues) {
  auto S = fresh();
  setline(*S, "0189a ;Z");
  // Every character other than a digit, the blank included, gives -1. Only columns 1 to 127 may be
  // asked for.
  const int want[] = {0, 1, 8, 9, -1, -1, -1, -1};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(zyp::idigit(*S, k), want[k - 1]) << k;
  EXPECT_FATAL(*S, zyp::idigit(*S, 0), kind3(tag::scan1));
  EXPECT_FATAL(*S, zyp::idigit(*S, 128), kind3(tag::scan1));
}

TEST(CoefReaders, IntegerRuns) {
  auto S = fresh();
  // lv holds the full value and iv its low 16 bits read as a signed number: 70000 - 65536 = 4464
  // and 40000 - 65536 = -25536. In "1x" the letter counts as -1, so the result is 1 * 10 - 1 = 9;
  // the caller must make sure that the columns hold digits.
  struct Case {
    const char* line;
    int first, last;
    long long lv;
    int iv;
  } cases[] = {
      {"12345", 1, 5, 12345, 12345},
      {"007", 1, 3, 7, 7},
      {"x 42 y", 3, 4, 42, 42},
      {"70000", 1, 5, 70000, 4464},            // iv keeps the low 16 bits
      {"40000", 1, 5, 40000, -25536},
      {"2147483647", 1, 10, 2147483647, -1},
      {"1x", 1, 2, 9, 9},                      // columns are not looked at again
  };
  for (const auto& c : cases) {
    setline(*S, c.line);
    zyp::IntVal v = zyp::getint(*S, c.first, c.last);
    EXPECT_EQ(v.lv, c.lv) << c.line;
    EXPECT_EQ(v.iv, c.iv) << c.line;
  }
  setline(*S, "12");
  // A range whose last column lies before its first is reported, so there is no empty number.
  EXPECT_FATAL(*S, zyp::getint(*S, 2, 1), kind3(tag::getint1));
  setline(*S, "2147483648");
  EXPECT_FATAL(*S, zyp::getint(*S, 1, 10), kind3(tag::ovflow1));
  // Twenty nines exceed 64 bits as well, so overflow has to be noticed while the digits are being
  // added up.
  setline(*S, "99999999999999999999");
  EXPECT_FATAL(*S, zyp::getint(*S, 1, 20), kind3(tag::ovflow1));
}

// ------------------------------------------------------------ getexp

TEST(CoefReaders, ExponentForms) {
  // Reading starts just after the base, and next is the column of what follows, or -1 at the end
  // of the line. With stop set, a letter after blanks begins the next factor and the exponent is
  // 1; without it, the letter begins a name that holds the exponent. An exponent may follow "^",
  // "**", a sign or just a blank, but a single "*" or "/" leaves it at 1.
  struct Case {
    std::string line;
    int start;
    bool stop;
    int expo, next;
  } cases[] = {
      {"x^2", 2, true, 2, -1},
      {"x**2", 2, true, 2, -1},
      {"x+2", 2, true, 2, -1},
      {"x 2", 2, true, 2, -1},
      {"x^ -2", 2, true, -2, -1},
      {"x^-2 y", 2, true, -2, 6},
      {"x-2", 2, true, -2, -1},
      {"x** +3", 2, true, 3, -1},
      {"x ** 12  z", 2, true, 12, 10},
      {"x^2*y", 2, true, 2, 4},
      {"x^2/y", 2, true, 2, 4},
      {"x*y", 2, true, 1, 2},       // a single "*" multiplies
      {"x/y", 2, true, 1, 2},
      {"x y", 2, true, 1, 3},       // the next factor
      {"x", 2, true, 1, -1},
      {"x   ", 2, false, 1, -1},
      {"maxe = 4", 7, false, 4, -1},
      {"np =  -7 ", 5, false, -7, -1},
      {"x^32767", 2, true, 32767, -1},
      {"x-32767", 2, true, -32767, -1},
      {std::string(126, ' ') + "*", 1, false, 1, 127},  // "*" in column 127 is single
      {std::string(125, ' ') + "x2", 1, false, 1, -1},
      {std::string(126, ' ') + "2", 1, false, 2, -1},
      {std::string(124, ' ') + "**2", 1, false, 2, -1},
  };
  for (const auto& c : cases) {
    auto S = fresh();
    // This line reads a name as its exponent, so x2 needs a value beforehand. It is defined before
    // setline because define uses the input line itself.
    if (c.line.find("x2") != std::string::npos) define(*S, "x2", zyp::coef_int(1));
    setline(*S, c.line);
    zyp::Expo e;
    try {
      e = zyp::getexp(*S, c.start, c.stop);
    } catch (const Bombed&) {
      ADD_FAILURE() << "[" << c.line << "] " << S->out;
      continue;
    }
    EXPECT_EQ(e.expo, c.expo) << "[" << c.line << "]";
    EXPECT_EQ(e.next, c.next) << "[" << c.line << "]";
  }
}

TEST(CoefReaders, NamedExponents) {
  auto S = fresh();
  int n = define(*S, "n", zyp::coef_int(3));
  define(*S, "h", half());
  define(*S, "big", zyp::coef_int(40000));
  // The lowest 16-bit value is accepted when it comes from a variable.
  define(*S, "m", zyp::coef_int(-32768));
  struct Case {
    const char* line;
    int start;
    bool stop;
    int expo, next;
  } cases[] = {
      {"x^n", 2, true, 3, -1},
      {"x**n y", 2, true, 3, 6},
      {"x^ n", 2, true, 3, -1},
      {"x^n*y", 2, true, 3, 4},
      {"maxe = n", 7, false, 3, -1},   // a name without "^" when not in a term
      {"x^m", 2, true, -32768, -1},
  };
  for (const auto& c : cases) {
    setline(*S, c.line);
    zyp::Expo e;
    try {
      e = zyp::getexp(*S, c.start, c.stop);
    } catch (const Bombed&) {
      ADD_FAILURE() << "[" << c.line << "] " << S->out;
      continue;
    }
    EXPECT_EQ(e.expo, c.expo) << c.line;
    EXPECT_EQ(e.next, c.next) << c.line;
  }
  EXPECT_EQ(S->nv, 5);  // looking names up entered nothing
  // A sign before a letter is not a name: the digit run meets the letter.
  setline(*S, "x^-n");
  EXPECT_FATAL(*S, zyp::getexp(*S, 2, true), kind3(tag::getexp12));
  // h holds one half, and an exponent must be whole in both programs.
  setline(*S, "x^h");
  EXPECT_FATAL(*S, zyp::getexp(*S, 2, true), kind3(tag::getexp11));
  // A value of 40000 taken from a variable has its own tag; the same number written as digits
  // gives expo16.
  setline(*S, "x^big");
  EXPECT_FATAL(*S, zyp::getexp(*S, 2, true), kind3(tag::getexp13));
  setline(*S, "x^undefined");
  EXPECT_FATAL(*S, zyp::getexp(*S, 2, true), kind3(tag::getexp10));
  EXPECT_EQ(S->nv, 6);  // the name was entered before it was found empty
  (void)n;
}

TEST(CoefReaders, ExponentFaults) {
  // Three lines end in column 127 just where getexp would have to look one column further, and
  // each situation has its own tag. The digits of an exponent run up to a blank, "*" or "/", so in
  // "x^2+y" the run is "2+y" and its plus sign is reported.
  struct Case {
    std::string line;
    int start;
    const char* tag;
  } cases[] = {
      {"x^", 2, tag::nxtnb},                        // nothing after "^"
      {"x**   ", 2, tag::nxtnb},
      {"x-", 2, tag::nxtnb},
      {std::string(126, ' ') + "+", 1, tag::getexp2},  // sign in column 127
      {std::string(125, ' ') + "**", 1, tag::getexp6},
      {std::string(125, ' ') + "2*", 1, tag::getexp9},
      {std::string(125, ' ') + "2/", 1, tag::getexp9},
      {"x^2+y", 2, tag::getexp12},                  // a non-digit in the run
      {"x^)", 2, tag::getexp12},
      {"x 2.5", 2, tag::getexp12},
      {"x^99999", 2, tag::expo16},
      {"x-40000", 2, tag::expo16},
  };
  for (const auto& c : cases) {
    auto S = fresh();
    setline(*S, c.line);
    EXPECT_FATAL(*S, zyp::getexp(*S, c.start, true), kind3(c.tag));
  }
}

// ------------------------------------------------------------ coefficients

TEST(CoefCommon, ZeroAndOneTests) {
  const Coef z = zyp::coef_zero(), one = zyp::coef_one(), m = zyp::coef_int(-1);
  EXPECT_TRUE(zyp::coef_is_zero(z));
  EXPECT_TRUE(zyp::coef_zero_order(z));
  EXPECT_TRUE(zyp::coef_zero_pack(z));
  EXPECT_FALSE(zyp::coef_is_one(z));
  EXPECT_TRUE(zyp::coef_is_one(one));
  EXPECT_FALSE(zyp::coef_is_one(m));
  EXPECT_FALSE(zyp::coef_is_zero(one));
  EXPECT_FALSE(zyp::coef_zero_order(m));
  // A half must not be cut to zero by either test.
  EXPECT_FALSE(zyp::coef_zero_pack(half()));
  // The start-up term (0/0 in the rational program) is zero too.
  EXPECT_TRUE(zyp::coef_is_zero(Coef{}));
}

TEST(CoefCommon, Arithmetic) {
  auto S = fresh();
  auto I = zyp::coef_int;
  // Both tests are needed. In the rational program coef_eq_if compares the pairs, so a result must
  // also be in lowest terms; in the real program it allows a tolerance, and coef_cmp adds the
  // exact comparison.
  auto eq = [](Coef a, Coef b) { return zyp::coef_eq_if(a, b) && zyp::coef_cmp(a, b) == 0; };
  EXPECT_TRUE(eq(zyp::coef_add(*S, half(), half()), I(1)));
  EXPECT_TRUE(eq(zyp::coef_mul(*S, I(6), half()), I(3)));
  EXPECT_TRUE(eq(zyp::coef_div(*S, I(3), I(-6)), zyp::coef_neg(*S, half())));
  EXPECT_TRUE(eq(zyp::coef_scale(*S, I(5), I(-1)), I(-5)));
  EXPECT_TRUE(eq(zyp::coef_recip(*S, I(-2)), zyp::coef_neg(*S, half())));
  EXPECT_TRUE(eq(zyp::coef_recip(*S, half()), I(2)));
  EXPECT_EQ(zyp::coef_cmp(I(3), I(5)), -1);
  EXPECT_EQ(zyp::coef_cmp(I(5), I(3)), 1);
  EXPECT_EQ(zyp::coef_cmp(zyp::coef_neg(*S, half()), zyp::coef_zero()), -1);
  EXPECT_FALSE(zyp::coef_eq_if(I(3), I(5)));
  // Powers of either sign.
  EXPECT_TRUE(eq(zyp::coef_powmul(*S, I(3), I(2), 3, tag::subn3), I(24)));
  // 8 * 2^-3 is 1, and with the base -2 the odd exponent turns the result to -1.
  EXPECT_TRUE(eq(zyp::coef_powmul(*S, I(8), I(2), -3, tag::subn3), I(1)));
  EXPECT_TRUE(eq(zyp::coef_powmul(*S, I(8), I(-2), -3, tag::subn3), I(-1)));
  EXPECT_TRUE(eq(zyp::coef_powmul(*S, I(7), I(0), 2, tag::subn3), I(0)));
  EXPECT_TRUE(eq(zyp::coef_powmul(*S, I(7), I(0), 0, tag::subn3), I(7)));
  EXPECT_TRUE(eq(zyp::coef_powmul(*S, I(1), half(), -2, tag::subn3), I(4)));
  EXPECT_FATAL(*S, zyp::coef_powmul(*S, I(7), I(0), -1, tag::subn3), kind3(tag::subn3));
  EXPECT_FATAL(*S, zyp::coef_recip(*S, zyp::coef_zero()), kind3(tag::recip4));
}

// The binomial coefficients C(p, k) of (1 + X)^p.
TEST(CoefCommon, BinomialSeries) {
  auto S = fresh();
  auto I = zyp::coef_int;
  struct Case {
    Coef p;
    int terms;          // coefficients before the series ends (0: it does not)
    long long want[4];  // C(p, 1..4)
  } cases[] = {
      {I(2), 2, {2, 1, 0, 0}},
      {I(3), 3, {3, 3, 1, 0}},
      {I(-1), 0, {-1, 1, -1, 1}},
      {I(-2), 0, {-2, 3, -4, 5}},
  };
  for (const auto& c : cases) {
    Coef cf = zyp::coef_one(), p = c.p;
    int k = 1;
    // p is tested before each step. For p = 2 the steps give 2 and then 2 * 1 / 2 = 1, p reaches
    // 0, and the loop leaves with k = 3, that is, two coefficients. For a negative p it never
    // reaches 0, and the loop ends after four.
    for (; k <= 4 && !zyp::coef_binom_done(p); ++k) {
      cf = zyp::coef_binom_step(*S, cf, p, k);
      p = zyp::coef_minus_one(*S, p);
      EXPECT_TRUE(zyp::coef_eq_if(cf, I(c.want[k - 1]))) << k;
    }
    EXPECT_EQ(k - 1, c.terms > 0 ? c.terms : 4);
  }
}

TEST(CoefCommon, ExponentAndTermNumberFromAVariable) {
  auto S = fresh();
  auto I = zyp::coef_int;
  EXPECT_EQ(zyp::coef_exponent(*S, I(3)), 3);
  EXPECT_EQ(zyp::coef_exponent(*S, I(-32768)), -32768);
  EXPECT_FATAL(*S, zyp::coef_exponent(*S, half()), kind3(tag::getexp11));
  // The upper end of the 16-bit range is 32767, so 32768 is the first value refused.
  EXPECT_FATAL(*S, zyp::coef_exponent(*S, I(32768)), kind3(tag::getexp13));

  int k = 0;
  EXPECT_TRUE(zyp::coef_term_number(I(2), k));
  EXPECT_EQ(k, 2);
  // Term numbers start at 1; zero and negative values are turned down by the return value and not
  // by a report.
  EXPECT_FALSE(zyp::coef_term_number(I(0), k));
  EXPECT_FALSE(zyp::coef_term_number(I(-3), k));
  EXPECT_FALSE(zyp::coef_term_number(I(65538), k));  // no wrap to term 2
  // With a raised term capacity the limit follows it.
  EXPECT_TRUE(zyp::coef_term_number(I(9999999), k, 10000000));
  EXPECT_EQ(k, 9999999);
  EXPECT_FALSE(zyp::coef_term_number(I(10000001), k, 10000000));
  // Without the third argument the limit is the default one again, and 40000 is beyond it.
  EXPECT_FALSE(zyp::coef_term_number(I(40000), k));

  EXPECT_EQ(zyp::coef_diff_order(*S, I(3)), 3);
  EXPECT_EQ(zyp::coef_diff_order(*S, I(32767)), 32767);
  // An order must fit in 16 bits; 70000 is reported and not wrapped to 4464.
  EXPECT_FATAL(*S, zyp::coef_diff_order(*S, I(70000)), kind3(tag::expo16));
}

}  // namespace
