// Real coefficients of zypreal: the coefficient text, the reader, the
// tolerances and the texts of the printer, the statement writer and the dump.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "coef/coef.h"
#include "read/read.h"
#include "driver/driver.h"
#include "input/input.h"
#include "store/store.h"
#include "coef/real.h"
#include "support.h"

namespace {

using zyp::Bombed;
using zyp::Coef;
using zyp::State;
namespace tag = zyp::tag;

std::unique_ptr<State> fresh() { return zyptest::fresh_state(); }

void setline(State& S, const std::string& t) { zyptest::set_line(S, t); }

using zyptest::kind_line;

// The expected line is the tag alone here, with no blank in front of it.
#define EXPECT_FATAL(S, stmt, t)             \
  do {                                       \
    (S).out.clear();                         \
    EXPECT_TRUE(zyptest::reported((S), [&] { stmt; })); \
    EXPECT_EQ(kind_line((S).out), (t));      \
  } while (0)

// ------------------------------------------------------------ rtext

TEST(RealText, Rtext) {
  // The fields first and last are the positions the text occupies, so last - first + 1 is its
  // length: " 2.5" fills 8 to 11. Small and large magnitudes switch to an exponent form whose
  // mantissa lies below one, so 12345 is .12345 times 10^5 and 1e100 gets the exponent 101. At
  // most 13 digits are shown, which is why 0.1 * 3 prints as .3.
  struct Case {
    double x;
    const char* text;  // with a blank as the sign of a positive value
    int first, last;
  } cases[] = {
      {2.5, " 2.5", 8, 11},
      {-0.25, "-.25", 5, 8},
      {1.0, " 1.", 4, 6},
      {-1.0, "-1.", 4, 6},
      {2.0, " 2.", 8, 10},
      {1000.0, " 1000.", 5, 10},
      {12345.0, " .12345D+05", 4, 14},
      {0.0001, " .1D-03", 4, 10},
      {0.0, "0", 9, 9},
      {9999.9, " 9999.9", 5, 11},           // the largest fixed form
      {10000.0, " .1D+05", 4, 10},
      {0.001, " .1D-02", 4, 10},            // the smallest value in exponent form
      {0.0011, " .0011", 5, 10},
      {600.0000000000001, " 600.", 6, 10},  // too far from 1/64 steps to snap
      {0.3333333333333, " .3333333333333", 5, 19},
      {-123456789.0123, "-.1234567890123D+09", 4, 22},
      {0.1 * 3, " .3", 5, 7},
      {1e100, " .1D+101", 3, 10},           // three exponent digits widen the text
      {-1.5e120, "-.15D+121", 3, 11},
      {9.87654321e-10, " .987654321D-09", 4, 18},
      {1.5e-11, " .15D-10", 4, 11},
  };
  auto S = fresh();
  for (const auto& c : cases) {
    // The slot is loaded again for every case because rtext may change the stored value.
    S->cf[5].x = c.x;
    zyp::RText r = zyp::rtext(*S, 5, ' ');
    EXPECT_EQ(r.text(), c.text) << c.x;
    EXPECT_EQ(r.first, c.first) << c.x;
    EXPECT_EQ(r.last, c.last) << c.x;
    // The sign character passed in is used for positive values only; a negative value keeps its
    // minus, and zero has no sign at all.
    EXPECT_EQ(zyp::rtext(*S, 5, '+').text()[0], c.x > 0 ? '+' : c.text[0]);
  }
}

TEST(RealText, SnappingCleansTheStore) {
  auto S = fresh();
  // A value very close to a multiple of 1/64 is replaced in the store by that multiple, so
  // printing can change later arithmetic. The value near 600 prints as " 600." only because its
  // digits are rounded; the stored number is untouched. One third has no such multiple nearby and
  // stays too.
  struct Case {
    double x, stored;
    const char* text;
  } cases[] = {
      {0.49999999999999, 0.5, " .5"},
      {-2.4999999999999, -2.5, "-2.5"},
      {0.999999999999999, 1.0, " 1."},
      {0.3333333333333, 0.3333333333333, " .3333333333333"},
      {600.0000000000001, 600.0000000000001, " 600."},
      {0.0156250000000001, 0.015625, " .015625"},
      {9e-12, 0.0, "0"},        // below the tolerance: cleaned to zero
      {-1e-100, 0.0, "0"},
      {1e-11, 1e-11, " .1D-10"},
  };
  for (const auto& c : cases) {
    S->cf[2].x = c.x;
    EXPECT_EQ(zyp::rtext(*S, 2, ' ').text(), c.text) << c.x;
    // The comparison is exact on purpose, since a tolerance would hide whether the store was
    // cleaned.
    EXPECT_EQ(S->cf[2].x, c.stored) << c.x;
  }
}

TEST(RealText, PrintFieldAndStatementText) {
  // Only the printer's field drops a unit coefficient; the statement text spells it out as "+1."
  // or "-1.". The value 11 makes sure that a text merely ending in "1." is not blanked.
  struct Case {
    double x;
    const char* field;  // right-aligned to end at position 21
    const char* stmt;
  } cases[] = {
      {1.0, "", "+1."},        // plus one leaves the field blank
      {-1.0, "-", "-1."},      // minus one shows its sign alone
      {2.0, " 2.", "+2."},
      {11.0, " 11.", "+11."},
      {-0.25, "-.25", "-.25"},
      {2.5, " 2.5", "+2.5"},
      {12345.0, " .12345D+05", "+.12345D+05"},
      {0.0, "0", "0"},
      {-1.5e120, "-.15D+121", "-.15D+121"},
  };
  auto S = fresh();
  for (const auto& c : cases) {
    S->cf[4].x = c.x;
    std::string f = zyp::coef_print_field(*S, 4);
    // Blanks fill the field up to 21 characters, so plus one gives a field of 21 blanks.
    EXPECT_EQ(f, std::string(21 - std::strlen(c.field), ' ') + c.field) << c.x;
    EXPECT_EQ(zyp::coef_stmt_text(*S, 4), c.stmt) << c.x;
  }
}

TEST(RealText, DumpGroupAndBadTermLine) {
  auto S = fresh();
  S->cf[1].x = 2.5, S->itb[1] = 3, S->ite[1] = 4;
  S->cf[2].x = -0.25, S->itb[2] = 12345, S->ite[2] = 20000;
  // With two decimals the number is 1000000.00, ten characters for a field of eight, so asterisks
  // appear. The limits of this group are left at the zeros of the fresh State.
  S->cf[3].x = 1e6;
  EXPECT_EQ(zyp::coef_dump_group(*S, 1), "        1    2.50     3     4");
  EXPECT_EQ(zyp::coef_dump_group(*S, 2), "        2   -0.25 12345 20000");
  EXPECT_EQ(zyp::coef_dump_group(*S, 3), "        3********     0     0");
  EXPECT_STREQ(zyp::kDumpHeading, "       i     tm     itb   ite");

  zyp::coef_bad_term_line(*S, Coef{1.5}, "k", 1);
  // Up to 16 characters of the name are written, so the 18 letters lose two.
  zyp::coef_bad_term_line(*S, Coef{-2.5}, "abcdefghijklmnopqr", 18);
  zyp::coef_bad_term_line(*S, Coef{0.0}, "z", 1);
  EXPECT_EQ(S->out,
            "bad term number      .150D+01     k\n"
            "bad term number     -.250D+01     abcdefghijklmnop\n"
            "bad term number      .000D+00     z\n");
}

// ------------------------------------------------------------ rdcoef

TEST(RealReader, CoefficientForms) {
  // There are no fractions here: "3/4 x" reads 3 and returns the column of the slash. A letter in
  // the first place means a coefficient of 1 and is itself the next column. A digit in column 127
  // is accepted.
  struct Case {
    std::string line;
    int start;
    double c;
    int next;
  } cases[] = {
      {"2.5 x", 1, 2.5, 5},
      {".5 x", 1, 0.5, 4},
      {"-x", 1, -1.0, 2},
      {"3", 1, 3.0, -1},
      {"+ 2 x", 1, 2.0, 5},
      {"- 2.25 x", 1, -(2.0 + 2 * 0.1 + 5 * (0.1 * 0.1)), 8},
      {"3/4 x", 1, 3.0, 2},             // a slash ends the number
      {"2*x", 1, 2.0, 2},
      {"12. x", 1, 12.0, 5},
      {"x", 1, 1.0, 1},
      {"7 ) y", 1, 7.0, 5},             // text before the next letter is skipped
      {"0.001 y", 1, 0.1 * 0.1 * 0.1 * 1.0, 7},
      {"def f = 2 x", 8, 2.0, 11},
      {"x = 3*y", 5, 3.0, 6},
      {std::string(126, ' ') + "5", 1, 5.0, -1},
  };
  for (const auto& c : cases) {
    auto S = fresh();
    setline(*S, c.line);
    Coef k;
    int next = 0;
    try {
      next = zyp::rdcoef(*S, c.start, k);
    } catch (const Bombed&) {
      ADD_FAILURE() << "[" << c.line << "] " << S->out;
      continue;
    }
    // The check is for exact equality. The expected value for 2.25 is therefore built up digit by
    // digit, 2 + 2 * 0.1 + 5 * (0.1 * 0.1), because products of 0.1 need not give the same last
    // bit as the literal.
    EXPECT_EQ(k.x, c.c) << "[" << c.line << "]";
    EXPECT_EQ(next, c.next) << "[" << c.line << "]";
  }
}

TEST(RealReader, Faults) {
  // A second decimal point gives coef2, a character that cannot start a number or a name gives
  // coef1, and a line with nothing after the optional sign gives nxtnb.
  struct Case {
    std::string line;
    const char* tag;
  } cases[] = {
      {"1.2.3", tag::coef2},   {"1.. x", tag::coef2}, {"- )", tag::coef1},
      {")", tag::coef1},       {"", tag::nxtnb},      {"-", tag::nxtnb},
      {"+   ", tag::nxtnb},    {std::string(126, ' ') + "-", tag::nxtnb},
  };
  for (const auto& c : cases) {
    auto S = fresh();
    setline(*S, c.line);
    Coef k;
    EXPECT_FATAL(*S, zyp::rdcoef(*S, 1, k), c.tag);
  }
}

// ------------------------------------------------------------ coefficient API

TEST(RealCoef, Tolerances) {
  // The two zero tests differ at the bound itself: 1e-11 is zero for coef_zero_order but not for
  // coef_zero_pack. coef_is_zero has no tolerance.
  struct Case {
    double x;
    bool order, pack;
  } cases[] = {
      {1e-12, true, true},  {-1e-12, true, true}, {1e-11, true, false},
      {-1e-11, true, false}, {2e-11, false, false}, {0.0, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zyp::coef_zero_order(Coef{c.x}), c.order) << c.x;
    EXPECT_EQ(zyp::coef_zero_pack(Coef{c.x}), c.pack) << c.x;
    EXPECT_EQ(zyp::coef_is_zero(Coef{c.x}), c.x == 0.0);
  }
  // The tolerance applies to the difference of the two values, with the bound 1e-11 included, so
  // 1e-12 and -1e-12 are equal while -3 and 3 are not.
  struct Eq {
    double a, b;
    bool eq;
  } eqs[] = {
      {1.0, 1.0 + 1e-12, true}, {1.0, 1.0001, false}, {1e-12, -1e-12, true},
      {0.0, 0.0, true},         {1e-11, 0.0, true},   {2e-11, 0.0, false},
      {-3.0, 3.0, false},
  };
  for (const auto& e : eqs) EXPECT_EQ(zyp::coef_eq_if(Coef{e.a}, Coef{e.b}), e.eq) << e.a << " " << e.b;
  EXPECT_EQ(zyp::coef_cmp(Coef{1.0}, Coef{1.0 + 1e-12}), -1);  // ordering is exact
  EXPECT_TRUE(zyp::coef_binom_done(Coef{1e-12}));
  EXPECT_FALSE(zyp::coef_binom_done(Coef{1e-11}));
  EXPECT_FALSE(zyp::coef_is_one(Coef{1.0 + 1e-15}));
}

TEST(RealCoef, Arithmetic) {
  auto S = fresh();
  // The product is formed before the division; with rounding, another order could change the last
  // bit, and the comparison is exact.
  EXPECT_EQ(zyp::coef_binom_step(*S, Coef{0.1}, Coef{3.0}, 3).x, (0.1 * 3.0) / 3.0);
  EXPECT_EQ(zyp::coef_minus_one(*S, Coef{0.5}).x, -0.5);
  EXPECT_EQ(zyp::coef_powmul(*S, Coef{2.0}, Coef{1.5}, 2, tag::subn3).x, 4.5);
  EXPECT_EQ(zyp::coef_powmul(*S, Coef{2.0}, Coef{2.0}, -3, tag::subn3).x, 0.25);
  // Zero to the power zero counts as 1, so the coefficient 3 comes back unchanged.
  EXPECT_EQ(zyp::coef_powmul(*S, Coef{3.0}, Coef{0.0}, 0, tag::subn3).x, 3.0);
  EXPECT_FATAL(*S, zyp::coef_powmul(*S, Coef{1.0}, Coef{0.0}, -1, tag::subn3), tag::subn3);
  EXPECT_EQ(zyp::coef_recip(*S, Coef{4.0}).x, 0.25);
  EXPECT_FATAL(*S, zyp::coef_recip(*S, Coef{0.0}), tag::recip4);
  EXPECT_EQ(zyp::coef_scale(*S, Coef{3.0}, Coef{-0.5}).x, -1.5);
}

TEST(RealCoef, ValuesHeldInVariables) {
  auto S = fresh();
  // A value slightly below a whole number counts as that number, and other fractions are cut off:
  // 2.95 is 3 and 2.5 is 2. 0.95 still reaches term 1, but 0.85 falls to 0 and is refused.
  struct Tn {
    double x;
    bool ok;
    int k;
  } tns[] = {
      {2.95, true, 3}, {0.95, true, 1}, {0.85, false, 0}, {2.5, true, 2},
      {-1.0, false, 0}, {40000.0, false, 0},
  };
  for (const auto& t : tns) {
    // k is checked only for accepted values; -7 is no valid term number, so an unset k would be
    // noticed.
    int k = -7;
    EXPECT_EQ(zyp::coef_term_number(Coef{t.x}, k), t.ok) << t.x;
    if (t.ok) {
      EXPECT_EQ(k, t.k) << t.x;
    }
  }
  // The allowance is much smaller than for term numbers: 2.9999999999 is order 3, while 2.5 is cut
  // to 2. An order that comes out below 1 is reported, which leaves 0 free as the mark for a
  // fault.
  struct Ord {
    double x;
    int n;  // 0: "comput15"
  } ords[] = {
      {3.0, 3}, {2.9999999999, 3}, {2.5, 2}, {0.9999999995, 1}, {0.5, 0}, {-1.0, 0},
  };
  for (const auto& o : ords) {
    if (o.n > 0) {
      EXPECT_EQ(zyp::coef_diff_order(*S, Coef{o.x}), o.n) << o.x;
    } else {
      EXPECT_FATAL(*S, zyp::coef_diff_order(*S, Coef{o.x}), tag::comput15);
    }
  }
  EXPECT_FATAL(*S, zyp::coef_diff_order(*S, Coef{1e9}), tag::expo16);

  // An exponent must be whole up to a tiny error in either direction. Unlike an order, 2.5 is
  // reported and not cut.
  EXPECT_EQ(zyp::coef_exponent(*S, Coef{2.99999999999999}), 3);
  EXPECT_EQ(zyp::coef_exponent(*S, Coef{-3.0000000000001}), -3);
  EXPECT_FATAL(*S, zyp::coef_exponent(*S, Coef{2.5}), tag::getexp11);
  EXPECT_FATAL(*S, zyp::coef_exponent(*S, Coef{-2.5}), tag::getexp11);
  EXPECT_FATAL(*S, zyp::coef_exponent(*S, Coef{1e6}), tag::getexp13);
}

}  // namespace
