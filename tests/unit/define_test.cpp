// The term reader, the def command and the order command, run through whole
// scripts: the resulting sums are read back from the store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "monitor/monitor.h"
#include "store/store.h"
#include "store_fixture.h"
#include "support.h"

namespace {

using storetest::find_var;
using storetest::run_watch;
using storetest::Seen;
using storetest::stext;
using zyp::State;


// Term texts after "def f =", as read and then put in canonical order.
TEST(TermReader, FactorForms) {
  struct Case {
    const char* text;
    const char* sum;
  } cases[] = {
      {"3 x y^2 / z", "3 x y^2 z^-1"},
      {"3 x*y**2/z", "3 x y^2 z^-1"},
      {"x-2", "1 x^-2"},           // a sign right after a name is an exponent
      {"x 2", "1 x^2"},            // so is a bare number after a blank
      {"x+3", "1 x^3"},
      {"x ** -2", "1 x^-2"},
      {"x^ - 2", "1 x^-2"},
      {"/x", "1 x^-1"},
      {"-x*y", "-1 x y"},
      {"x*/y", "1 x y^-1"},
      {"2.5 x", "5/2 x"},
      {"- 4", "-4 e^0"},
      {"y x y", "1 x y^2"},        // repeated names merge in the ordering
      {"e^2 x e", "1 e^3 x"},
      {"x x^-1", "1 e^0"},         // cancelled factors leave the constant
  };
  for (const Case& c : cases) {
    Seen s = run_watch(std::string("order e x y z\ndef f = ") + c.text + "\nend input\n", "f");
    EXPECT_EQ(s.r.status, 0) << c.text << "\n" << s.r.out;
    EXPECT_EQ(s.sum, c.sum) << c.text;
    EXPECT_EQ(s.fault, "") << c.text;
  }
}

TEST(DefCommand, EqualsRightAfterTheName) {
  Seen s = run_watch("order e x\ndef f=2 x\nend input\n", "f");
  EXPECT_EQ(s.sum, "2 x");
}

TEST(DefCommand, SelfReferenceUsesTheOldValue) {
  Seen s = run_watch("order e x\ndef f\n1\nx\n\ndef f = 3 x f\ndef f = f f\nend input\n", "f");
  EXPECT_EQ(s.r.status, 0) << s.r.out;
  // f = 3x + 3x^2, then its square.
  EXPECT_EQ(s.sum, "9 x^2 + 18 x^3 + 9 x^4");
  EXPECT_EQ(s.fault, "");
}

TEST(DefCommand, TermsAboveMaxeAreDropped) {
  Seen s = run_watch("order e x\nmaxe = 2\ndef f\ne^3\nx e^2\ne x\n\nend input\n", "f");
  EXPECT_EQ(s.sum, "1 e x + 1 e^2 x");
}

// The one-line order command reads its names as a term and discards it:
// the numbering follows the text, the store tops are restored.
TEST(OrderCommand, OneLineFormEntersNamesOnly) {
  int checked = 0;
  zyp::RunResult r = zyp::run("order e*x**2/y z\nend input\n", zyptest::fixed_clock,
                              [&](State& S) {
                                if (S.line != 1) return;
                                ++checked;
                                EXPECT_EQ(S.nv, 5);
                                EXPECT_EQ(find_var(S, "e"), 2);
                                EXPECT_EQ(find_var(S, "x"), 3);
                                EXPECT_EQ(find_var(S, "y"), 4);
                                EXPECT_EQ(find_var(S, "z"), 5);
                                EXPECT_EQ(S.nt, 1);
                                EXPECT_EQ(S.itetop, 1);
                                EXPECT_EQ(S.maxite, 5);
                              });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(checked, 1);
}

TEST(DelCommand, RemovesListedSumsOnly) {
  const char* script =
      "order e x\ndef a = x\ndef b = 2\ndef c = 3 x\ndel a c zz\nend input\n";
  int seen = 0;
  zyp::RunResult r = zyp::run(script, zyptest::fixed_clock, [&](State& S) {
    if (S.line != 5) return;
    ++seen;
    EXPECT_EQ(S.isb[find_var(S, "a")], 0);
    EXPECT_EQ(S.isb[find_var(S, "c")], 0);
    EXPECT_EQ(stext(S, find_var(S, "b")), "2 e^0");
    EXPECT_NE(find_var(S, "zz"), 0);  // entered, without a sum
    EXPECT_EQ(S.isb[find_var(S, "zz")], 0);
    EXPECT_EQ(S.ns, 2);               // b and the scratch sum
    EXPECT_EQ(zyp::check_store(S), "");
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(seen, 1);
}

}  // namespace
