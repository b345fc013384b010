// Exact rational coefficients of zyprat: the four routines, the reader and
// the texts of the printer, the statement writer and the dump.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "coef/coef.h"
#include "read/read.h"
#include "driver/driver.h"
#include "input/input.h"
#include "coef/rational.h"
#include "support.h"

namespace {

using zyp::Bombed;
using zyp::Coef;
using zyp::State;
namespace tag = zyp::tag;

std::unique_ptr<State> fresh() { return zyptest::fresh_state(); }

void setline(State& S, const std::string& t) { zyptest::set_line(S, t); }

using zyptest::kind_line;

// Clearing out first leaves the report of stmt as the text that kind_line looks at. The statement
// runs inside a lambda that captures by reference, so it can use the locals of the test. Commas
// are fine inside the parentheses of a call, as in coef_scale(*S, {6, 4}, {2, 4}), but a bare
// brace list with commas would split into extra macro arguments. Both checks are non-fatal, so a
// test goes on with the same State after a report.
#define EXPECT_FATAL(S, stmt, t)                     \
  do {                                               \
    (S).out.clear();                                 \
    EXPECT_TRUE(zyptest::reported((S), [&] { stmt; })); \
    EXPECT_EQ(kind_line((S).out), std::string(" ") + (t)); \
  } while (0)

// kMin has no positive counterpart in 32 bits: negating it gives 2^31, one more than kMax. Several
// cases below rest on that.
constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;

// ------------------------------------------------------------ gcdout, igcd

TEST(RatArith, Gcdout) {
  auto S = fresh();
  struct Case {
    int32_t n, d, wn, wd;
  } cases[] = {
      {6, 4, 3, 2},     {-6, 4, -3, 2},   {0, 7, 0, 1},     {5, 1, 5, 1},
      {-1, 9, -1, 9},   {12, 36, 1, 3},   {35, 64, 35, 64}, {kMin, 1, kMin, 1},
      {kMin, 2, -(1 << 30), 1},           {kMax, kMax, 1, 1},
      {0, 0 + 1, 0, 1},
  };
  for (const auto& c : cases) {
    // gcdout reduces its arguments in place, so it gets copies and the failure message can still
    // show the original pair.
    int32_t n = c.n, d = c.d;
    zyp::gcdout(*S, n, d);
    EXPECT_EQ(n, c.wn) << c.n << "/" << c.d;
    EXPECT_EQ(d, c.wd) << c.n << "/" << c.d;
  }
  // A denominator must be positive on entry. The sign belongs to the numerator, so a negative
  // denominator is reported and not normalised.
  for (int32_t d : {0, -4, kMin}) {
    int32_t n = 3, dd = d;
    EXPECT_FATAL(*S, zyp::gcdout(*S, n, dd), tag::gcdout1);
  }
  int32_t n = 0, d = 0;  // the start-up term's 0/0 is no exception
  EXPECT_FATAL(*S, zyp::gcdout(*S, n, d), tag::gcdout1);
}

TEST(RatArith, Igcd) {
  // The divisor comes out positive for a negative first argument. By Euclid's steps 1071 and 462
  // leave 147, 462 and 147 leave 21, and 21 divides 147, so the result is 21. The pair kMin and
  // 2^30 covers an argument whose magnitude does not fit in int32_t.
  struct Case {
    int32_t a, b, g;
  } cases[] = {
      {4, 6, 2},   {6, 4, 2},     {35, 64, 1},       {-12, 18, 6}, {7, 7, 7},
      {1, 5, 1},   {100, 1, 1},   {kMin, 1 << 30, 1 << 30},    {kMax, 7, 1},
      {1071, 462, 21},
  };
  for (const auto& c : cases) EXPECT_EQ(zyp::igcd(c.a, c.b), c.g) << c.a << "," << c.b;
}

// ------------------------------------------------------------ radd, rmult

struct Op {
  // Operands an/ad and bn/bd with the expected result rn/rd in lowest terms, for sums and products
  // alike.
  int32_t an, ad, bn, bd, rn, rd;
};

TEST(RatArith, Radd) {
  auto S = fresh();
  // The sum is taken over the product of the denominators and then reduced: 2/3 + 3/4 is (8 +
  // 9)/12 = 17/12. Intermediate values may leave 32 bits as long as the reduced pair fits: 1/65536
  // + 1/65536 has the denominator 2^32 before it becomes 1/32768.
  const Op cases[] = {
      {1, 2, 1, 2, 1, 1},
      {1, 2, -1, 2, 0, 1},
      {1, 6, 1, 6, 1, 3},          // formed as 12/36
      {2, 3, 3, 4, 17, 12},
      {-5, 1, 5, 1, 0, 1},
      {6, 4, 0, 1, 3, 2},          // an unreduced operand comes out reduced
      {1, 65536, 1, 65536, 1, 32768},  // 32-bit products would wrap here
      {kMax, 2, kMax, 2, kMax, 1},
      {kMin, 1, kMax, 1, -1, 1},
  };
  for (const auto& c : cases) {
    // No case expects 99, so a result that was never stored shows up as a failure.
    int32_t rn = 99, rd = 99;
    zyp::radd(*S, c.an, c.ad, c.bn, c.bd, rn, rd);
    EXPECT_EQ(rn, c.rn) << c.an << "/" << c.ad << " + " << c.bn << "/" << c.bd;
    EXPECT_EQ(rd, c.rd) << c.an << "/" << c.ad << " + " << c.bn << "/" << c.bd;
    // The result may be the first (or the second) operand itself.
    int32_t n = c.an, d = c.ad;
    zyp::radd(*S, n, d, c.bn, c.bd, n, d);
    EXPECT_EQ(n, c.rn);
    EXPECT_EQ(d, c.rd);
    // n and d hold the sum by now, so they are loaded again with the second operand before the
    // call that overwrites it.
    n = c.bn, d = c.bd;
    zyp::radd(*S, c.an, c.ad, n, d, n, d);
    EXPECT_EQ(n, c.rn);
    EXPECT_EQ(d, c.rd);
  }
}

TEST(RatArith, Rmult) {
  auto S = fresh();
  // The range is judged after reduction. In the sixth case the numerator product is -(46341^2) =
  // -2147488281, just below kMin, yet dividing both parts by 46341 gives -46341/2, which fits.
  const Op cases[] = {
      {2, 3, 3, 4, 1, 2},
      {-2, 3, 3, 2, -1, 1},
      {0, 1, 5, 7, 0, 1},
      {6, 4, 1, 1, 3, 2},
      {65536, 3, 3, 65536, 1, 1},      // 2^16 * 2^16 leaves 32 bits before reducing
      {-46341, 2, 46341, 46341, -46341, 2},
      {kMin, 1, 1, 2, -(1 << 30), 1},
  };
  for (const auto& c : cases) {
    int32_t rn = 99, rd = 99;
    zyp::rmult(*S, c.an, c.ad, c.bn, c.bd, rn, rd);
    EXPECT_EQ(rn, c.rn) << c.an << "/" << c.ad << " * " << c.bn << "/" << c.bd;
    EXPECT_EQ(rd, c.rd);
    // The result replaces the first operand here, so the product has to be complete before the
    // operand's old value is lost.
    int32_t n = c.an, d = c.ad;
    zyp::rmult(*S, n, d, c.bn, c.bd, n, d);
    EXPECT_EQ(n, c.rn);
    EXPECT_EQ(d, c.rd);
  }
}

TEST(RatArith, OverflowIsReported) {
  auto S = fresh();
  int32_t rn = 0, rd = 0;
  // These four have nothing left to cancel. The product 65536 * 65536 is 2^32 over 1, its mirror
  // image has 2^32 as the denominator, kMax + 1 is one too many, and 65536 and 65537 share no
  // factor, so the denominator stays at 4295032832.
  EXPECT_FATAL(*S, zyp::rmult(*S, 65536, 1, 65536, 1, rn, rd), tag::ovflow1);
  EXPECT_FATAL(*S, zyp::rmult(*S, 1, 65536, 1, 65536, rn, rd), tag::ovflow1);
  EXPECT_FATAL(*S, zyp::radd(*S, kMax, 1, 1, 1, rn, rd), tag::ovflow1);
  EXPECT_FATAL(*S, zyp::radd(*S, 1, 65536, 1, 65537, rn, rd), tag::ovflow1);
  // The caller's tag names the place.
  EXPECT_FATAL(*S, zyp::rmult(*S, kMax, 1, 2, 1, rn, rd, tag::taylor7), tag::taylor7);
  // A bad denominator still reports as before.
  EXPECT_FATAL(*S, zyp::rmult(*S, 3, 0, 1, 2, rn, rd), tag::gcdout1);
  // The sign of the second denominator is what gets reported; the value itself, 5/2, would fit
  // easily.
  EXPECT_FATAL(*S, zyp::radd(*S, 3, 1, 1, -2, rn, rd), tag::gcdout1);
}

// ------------------------------------------------------------ rdcoef

TEST(RatReader, CoefficientForms) {
  // Columns count from 1. The field start is where reading begins, n and d are the pair as stored,
  // and next is the column of the next nonblank character after the coefficient, or -1 when the
  // rest of the line is blank. An absent number counts as 1 with the sign that was read, so "-x"
  // gives -1/1 and goes on at column 2.
  struct Case {
    std::string line;
    int start;
    int32_t n, d;
    int next;
  } cases[] = {
      {"3 x", 1, 3, 1, 3},
      {"-x", 1, -1, 1, 2},
      {"+ 2 x", 1, 2, 1, 5},
      {"3/4 x", 1, 3, 4, 5},
      {"3 / 4 x", 1, 3, 4, 7},
      {"6/4 x", 1, 6, 4, 5},          // a fraction is kept as written
      {"3/0 x", 1, 3, 0, 5},
      {"3/x", 1, 3, 1, 2},            // next at the slash
      {"1.5 x", 1, 3, 2, 5},          // a decimal is reduced
      {"2.50 x", 1, 5, 2, 6},
      {"3. x", 1, 3, 1, 4},
      {"1.5/2", 1, 3, 2, 4},          // no denominator after a decimal
      {"3/4. x", 1, 3, 4, 6},         // one point after the number is skipped
      {"", 1, 1, 1, -1},
      {"   ", 1, 1, 1, -1},
      {"-", 1, -1, 1, -1},
      {"- 7", 1, -7, 1, -1},
      {".5", 1, 1, 1, 1},             // a coefficient starts with a digit
      {"12", 1, 12, 1, -1},
      {"-3/4", 1, -3, 4, -1},
      {"1.1234567 x", 1, 11234567, 10000000, 11},
      {"214748364.75 x", 1, 858993459, 4, 14},
      {"2147483647 x", 1, kMax, 1, 12},
      {"def f = 2 x", 8, 2, 1, 11},
      {"x = 3*y", 5, 3, 1, 6},
      {std::string(125, ' ') + "2.", 1, 2, 1, -1},   // the point in column 127
      {std::string(120, ' ') + "2 / 3 ", 1, 2, 3, -1},
  };
  for (const auto& c : cases) {
    auto S = fresh();
    setline(*S, c.line);
    Coef k;
    // 0 is neither a column nor the end mark -1, so it cannot pass for a returned value.
    int next = 0;
    try {
      next = zyp::rdcoef(*S, c.start, k);
    } catch (const Bombed&) {
      // Catching the report here shows the line together with its message and lets the remaining
      // cases run.
      ADD_FAILURE() << "[" << c.line << "] " << S->out;
      continue;
    }
    EXPECT_EQ(k.n, c.n) << "[" << c.line << "]";
    EXPECT_EQ(k.d, c.d) << "[" << c.line << "]";
    EXPECT_EQ(next, c.next) << "[" << c.line << "]";
  }
}

TEST(RatReader, Faults) {
  // Seven decimals are the limit: 1.1234567 is accepted above as 11234567/10000000, while an
  // eighth decimal gives coef3 before any overflow is considered. The line ends at column 127, and
  // a digit run that reaches this column is reported, although a decimal point may stand there.
  struct Case {
    std::string line;
    const char* tag;
  } cases[] = {
      {"3/", tag::nxtnb},                        // nothing after the slash
      {"3 /  ", tag::nxtnb},
      {std::string(120, ' ') + "1234567", tag::getint1},  // digits up to 127
      {std::string(120, ' ') + "1.23456", tag::getint1},
      {std::string(124, ' ') + "3/4", tag::getint1},
      {std::string(124, ' ') + "2 /", tag::nxtnb},      // slash in column 127
      {"1.12345678 x", tag::coef3},               // eight decimals
      {"1.123456789012 x", tag::coef3},
      {"99999999999 x", tag::ovflow1},
      {"2147483648", tag::ovflow1},
      {"2147483647.5", tag::ovflow1},             // n*10^m + g leaves 32 bits
      {"3/99999999999", tag::ovflow1},
  };
  for (const auto& c : cases) {
    auto S = fresh();
    setline(*S, c.line);
    Coef k;
    EXPECT_FATAL(*S, zyp::rdcoef(*S, 1, k), c.tag);
  }
}

// ------------------------------------------------------------ texts

TEST(RatText, PrintField) {
  // The field is 23 characters wide. The numerator ends at 19, the slash takes 20, and three
  // places remain for the denominator. A longer denominator pushes the whole text to the left so
  // that it ends at 23: "1/1000" has 6 characters and therefore 17 blanks before it.
  struct Case {
    Coef c;
    int lead;          // blanks before the text; blanks after it up to 23
    const char* text;
  } cases[] = {
      {{5, 1}, 18, "5"},          // an integer ends at position 19
      {{1, 1}, 18, "1"},
      {{-1, 1}, 17, "-1"},
      {{0, 1}, 18, "0"},
      {{-3, 4}, 17, "-3/4"},      // numerator ends at 19, "/" at 20
      {{6, 4}, 18, "6/4"},
      {{1, 999}, 18, "1/999"},
      {{1, 1000}, 17, "1/1000"},  // a longer denominator ends at 23
      {{-7, 123456}, 14, "-7/123456"},
      {{1, kMax}, 11, "1/2147483647"},
      {{-kMax, 1}, 8, "-2147483647"},
      {{kMin, 3}, 8, "-2147483648/3"},
  };
  auto S = fresh();
  for (const auto& c : cases) {
    S->cf[7] = c.c;
    std::string want = std::string(static_cast<size_t>(c.lead), ' ') + c.text;
    // Pads short texts with blanks on the right; a text that already ends at position 23 stays as
    // it is.
    want.resize(23, ' ');
    EXPECT_EQ(zyp::coef_print_field(*S, 7), want) << c.c.n << "/" << c.c.d;
  }
  // The largest positive denominator, kMax, has ten characters and still prints in the table
  // above.
  S->cf[7] = Coef{1, kMin};  // a denominator of eleven characters
  EXPECT_FATAL(*S, zyp::coef_print_field(*S, 7), tag::print3d);
}

TEST(RatText, StatementText) {
  // A sign is always written, and the numerator carries a decimal point. Only the pair 1/1 or -1/1
  // shrinks to its bare sign; 1/2 keeps its numerator as "+1./2". The pair is written as stored,
  // so 6/4 is not reduced.
  struct Case {
    Coef c;
    const char* text;
  } cases[] = {
      {{1, 1}, "+"},       {{-1, 1}, "-"},       {{3, 1}, "+3."},
      {{-7, 1}, "-7."},    {{3, 4}, "+3./4"},    {{-1, 2}, "-1./2"},
      {{1, 2}, "+1./2"},   {{0, 1}, "+0."},      {{6, 4}, "+6./4"},
      {{kMin, 1}, "-2147483648."},
  };
  auto S = fresh();
  for (const auto& c : cases) {
    S->cf[3] = c.c;
    EXPECT_EQ(zyp::coef_stmt_text(*S, 3), c.text);
  }
}

TEST(RatText, DumpGroup) {
  auto S = fresh();
  S->cf[1] = Coef{};  // the start-up term: 0/0
  S->itb[1] = S->ite[1] = 1;
  S->cf[2] = Coef{-3, 4};
  S->itb[2] = 2, S->ite[2] = 10;
  // Six digits do not fit the field of five, which fills with asterisks. The term limits of group
  // 3 are not set here, so the zeros expected for them come from the fresh State.
  S->cf[3] = Coef{100000, 1};
  EXPECT_EQ(zyp::coef_dump_group(*S, 1), "       1    0    0    1    1");
  EXPECT_EQ(zyp::coef_dump_group(*S, 2), "       2   -3    4    2   10");
  EXPECT_EQ(zyp::coef_dump_group(*S, 3), "       3*****    1    0    0");
  EXPECT_STREQ(zyp::kDumpHeading, "        i  itn  itd  itb  ite");
}

TEST(RatText, BadTermLine) {
  auto S = fresh();
  zyp::coef_bad_term_line(*S, Coef{3, 2}, "k", 1);
  // The name is passed with its length, and at most 15 characters of it are written: the 17
  // letters lose their last two. Both lines are appended to the same out.
  zyp::coef_bad_term_line(*S, Coef{-1, 1}, "abcdefghijklmnopq", 17);
  EXPECT_EQ(S->out,
            " bad term number             3           2     k\n"
            " bad term number            -1           1     abcdefghijklmno\n");
}

// ------------------------------------------------------------ coefficient API

TEST(RatCoef, ScaleNegateAndReciprocal) {
  auto S = fresh();
  // The +-1/1 multiplier flips the numerator only; others reduce.
  EXPECT_EQ(zyp::coef_scale(*S, {6, 4}, {-1, 1}).n, -6);
  EXPECT_EQ(zyp::coef_scale(*S, {6, 4}, {-1, 1}).d, 4);
  EXPECT_EQ(zyp::coef_scale(*S, {6, 4}, {1, 1}).n, 6);
  // 6/4 times 2/4 is 12/16, which is reduced to 3/4.
  EXPECT_EQ(zyp::coef_scale(*S, {6, 4}, {2, 4}).n, 3);
  EXPECT_EQ(zyp::coef_scale(*S, {6, 4}, {2, 4}).d, 4);
  EXPECT_EQ(zyp::coef_scale(*S, {5, 1}, {-1, 2}).n, -5);
  EXPECT_EQ(zyp::coef_scale(*S, {5, 1}, {-1, 2}).d, 2);
  EXPECT_FATAL(*S, zyp::coef_scale(*S, {kMin, 1}, {-1, 1}), tag::ovflow1);

  // Negation leaves the denominator alone and does not reduce, so 6/4 becomes -6/4.
  Coef m = zyp::coef_neg(*S, {6, 4});
  EXPECT_EQ(m.n, -6);
  EXPECT_EQ(m.d, 4);
  EXPECT_FATAL(*S, zyp::coef_neg(*S, {kMin, 1}), tag::ovflow1);

  // Turning -2/3 over would put the sign below the line; it moves to the numerator to keep the
  // denominator positive.
  Coef r = zyp::coef_recip(*S, {-2, 3});
  EXPECT_EQ(r.n, -3);
  EXPECT_EQ(r.d, 2);
  r = zyp::coef_recip(*S, {4, 6});  // not reduced
  EXPECT_EQ(r.n, 6);
  EXPECT_EQ(r.d, 4);
  // The reciprocal would need 2^31 as its denominator.
  EXPECT_FATAL(*S, zyp::coef_recip(*S, {kMin, 1}), tag::ovflow1);
  EXPECT_FATAL(*S, zyp::coef_recip(*S, {0, 1}), tag::recip4);

  // 3/4 divided by -3/2 is 6 over -12, so the sign has to move up before reduction gives -1/2.
  Coef q = zyp::coef_div(*S, {3, 4}, {-3, 2});
  EXPECT_EQ(q.n, -1);
  EXPECT_EQ(q.d, 2);
  // Dividing by zero shows up as a zero denominator and gets the tag of gcdout, whereas coef_recip
  // has its own tag for zero.
  EXPECT_FATAL(*S, zyp::coef_div(*S, {3, 4}, {0, 1}), tag::gcdout1);
}

TEST(RatCoef, Comparisons) {
  // coef_cmp orders by value through cross products, while coef_eq_if wants the same pair. In the
  // fourth case the products are 65536^2 = 4294967296 and 65535 * 65537 = 4294967295, which differ
  // by one and both need more than 32 bits.
  struct Case {
    Coef a, b;
    int cmp;
    bool eq;
  } cases[] = {
      {{3, 1}, {5, 1}, -1, false},
      {{1, 2}, {2, 4}, 0, false},        // same value, different pair
      {{-1, 2}, {-1, 2}, 0, true},
      {{65536, 65537}, {65535, 65536}, 1, false},  // products beyond 32 bits
      {{kMax, 1}, {kMin, 1}, 1, false},
      {{kMin, kMax}, {kMax, kMax}, -1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zyp::coef_cmp(c.a, c.b), c.cmp) << c.a.n << "/" << c.a.d;
    EXPECT_EQ(zyp::coef_cmp(c.b, c.a), -c.cmp);
    EXPECT_EQ(zyp::coef_eq_if(c.a, c.b), c.eq);
  }
}

TEST(RatCoef, Powers) {
  auto S = fresh();
  // Each case is c * x^e: 3 * (2/3)^-2 is 3 * 9/4 = 27/4. 3^19 = 1162261467 is the last power of 3
  // that fits in 32 bits. The exponents 32767 and -32768 are the ends of the 16-bit range.
  struct Case {
    Coef c, x;
    int e;
    int32_t n, d;
  } cases[] = {
      {{3, 1}, {2, 3}, 2, 4, 3},
      {{3, 1}, {2, 3}, -2, 27, 4},
      {{1, 1}, {-2, 1}, -3, -1, 8},       // the sign goes to the numerator
      {{1, 1}, {-2, 1}, 3, -8, 1},
      {{6, 4}, {5, 7}, 0, 3, 2},          // x^0 = 1; c comes out reduced
      {{1, 1}, {6, 4}, 1, 3, 2},
      {{1, 1 << 30}, {2, 1}, 31, 2, 1},   // exact although 2^31 leaves 32 bits
      {{5, 1}, {-1, 1}, 32767, -5, 1},
      {{5, 1}, {1, 1}, -32768, 5, 1},
      {{0, 1}, {7, 3}, 40, 0, 1},
      {{9, 1}, {0, 1}, 3, 0, 1},
      {{1, 1}, {3, 1}, 19, 1162261467, 1},
  };
  for (const auto& c : cases) {
    Coef r = zyp::coef_powmul(*S, c.c, c.x, c.e, tag::subn3);
    EXPECT_EQ(r.n, c.n) << c.x.n << "/" << c.x.d << "^" << c.e;
    EXPECT_EQ(r.d, c.d) << c.x.n << "/" << c.x.d << "^" << c.e;
  }
  // The tag passed in is reported for zero raised to a negative power. Overflow and bad
  // denominators keep their own tags even when the caller supplies one.
  EXPECT_FATAL(*S, zyp::coef_powmul(*S, {1, 1}, {0, 1}, -2, tag::subn3), tag::subn3);
  EXPECT_FATAL(*S, zyp::coef_powmul(*S, {1, 1}, {2, 1}, 31, tag::subn3), tag::ovflow1);
  EXPECT_FATAL(*S, zyp::coef_powmul(*S, {1, 1}, {3, 1}, 20, tag::subn3), tag::ovflow1);
  EXPECT_FATAL(*S, zyp::coef_powmul(*S, {1, 1}, {1, 2}, -31, tag::subn3), tag::ovflow1);
  EXPECT_FATAL(*S, zyp::coef_powmul(*S, {1, 1}, {3, 0}, 1, tag::subn3), tag::gcdout1);
  EXPECT_FATAL(*S, zyp::coef_powmul(*S, {1, 0}, {3, 1}, 1, tag::subn3), tag::gcdout1);
}

TEST(RatCoef, BinomialSteps) {
  auto S = fresh();
  // (1 + X)^(1/2): 1, 1/2, -1/8, 1/16, -5/128.
  Coef c{1, 1}, p{1, 2};
  const int32_t wn[] = {1, -1, 1, -5}, wd[] = {2, 8, 16, 128};
  for (int k = 1; k <= 4; ++k) {
    // The step multiplies by the current p and divides by k, so p must be lowered afterwards. From
    // 1/2 with p = -1/2 and k = 2 it gives -1/8; p then becomes -3/2, and k = 3 gives 3/48 = 1/16.
    c = zyp::coef_binom_step(*S, c, p, k);
    p = zyp::coef_minus_one(*S, p);
    EXPECT_EQ(c.n, wn[k - 1]);
    EXPECT_EQ(c.d, wd[k - 1]);
  }
  EXPECT_EQ(p.n, -7);
  EXPECT_EQ(p.d, 2);
  // p stays as read: 6/4 steps to 2/4 without reduction.
  Coef q = zyp::coef_minus_one(*S, {6, 4});
  EXPECT_EQ(q.n, 2);
  EXPECT_EQ(q.d, 4);
  EXPECT_FALSE(zyp::coef_binom_done(q));
  // 4/4 steps to 0/4: the series ends on a zero numerator, whatever the denominator is.
  EXPECT_TRUE(zyp::coef_binom_done(zyp::coef_minus_one(*S, {4, 4})));
  // pd*k beyond 32 bits, result within.
  Coef w = zyp::coef_binom_step(*S, {65536, 1}, {1, 65536}, 65536);
  EXPECT_EQ(w.n, 1);
  EXPECT_EQ(w.d, 65536);
  // The denominator 65536 * 65536 * 3 has no factor in common with the numerator 1, so nothing
  // brings it back into range.
  EXPECT_FATAL(*S, zyp::coef_binom_step(*S, {1, 65536}, {1, 65536}, 3), tag::ovflow1);
  EXPECT_FATAL(*S, zyp::coef_minus_one(*S, {-kMax, 2}), tag::ovflow1);
}

TEST(RatCoef, ValuesHeldInVariables) {
  auto S = fresh();
  int k = 0;
  EXPECT_FALSE(zyp::coef_term_number({3, 2}, k));
  EXPECT_FALSE(zyp::coef_term_number({4, 2}, k));  // whole only in lowest terms
  EXPECT_TRUE(zyp::coef_term_number({32767, 1}, k));
  EXPECT_EQ(k, 32767);

  EXPECT_EQ(zyp::coef_diff_order(*S, {2, 1}), 2);
  // A fraction and an order below 1 have different tags, and a whole order beyond 16 bits has a
  // third.
  EXPECT_FATAL(*S, zyp::coef_diff_order(*S, {3, 2}), tag::comput15);
  EXPECT_FATAL(*S, zyp::coef_diff_order(*S, {0, 1}), tag::comput16);
  EXPECT_FATAL(*S, zyp::coef_diff_order(*S, {-2, 1}), tag::comput16);
  EXPECT_FATAL(*S, zyp::coef_diff_order(*S, {40000, 1}), tag::expo16);

  // 6/2 equals 3 but is refused, because the denominator must be 1 as stored. For 70000/2 the
  // denominator is reported and not the size of the number.
  EXPECT_FATAL(*S, zyp::coef_exponent(*S, {6, 2}), tag::getexp11);
  EXPECT_FATAL(*S, zyp::coef_exponent(*S, {70000, 2}), tag::getexp11);
}

}  // namespace
