// Derivative definitions, differentiation, the compute command's division,
// power and extraction, and the Taylor command, run through whole scripts
// (with the store checked after every command) or on hand-made stores.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "algebra/algebra.h"
#include "read/read.h"
#include "calculus/calculus.h"
#include "command/command.h"
#include "calculus/internal.h"
#include "driver/driver.h"
#include "input/input.h"
#include "store/store.h"
#include "store_fixture.h"
#include "support.h"

namespace {

using namespace storetest;


// The fatal report line of a kind 3 report: the tag as the build writes it.
std::string tag_line(const char* tag) {
  return std::string(zyp::cfg::kLead) + std::string(tag, 8) + "\n";
}

void set_line(State& S, const std::string& text) {
  for (int i = 1; i <= zyp::NCOL; ++i) S.cline[i] = ' ';
  std::memcpy(S.cline + 1, text.data(), text.size());
}

// ---------------------------------------------------------------- thderv

struct DefCase {
  const char* line;
  int n;            // entries afterwards
  const char* k;    // name of the derivative variable of the entry, or ""
};

TEST(DerivativeDefinition, LocatesItsPartsBySingleCharacters) {
  const DefCase cases[] = {
      {"the derivative of x wrt t is xd", 1, "xd"},
      {"the derivative of x wrt t = xd", 1, "xd"},
      {"the derivative of x wrt t=xd", 1, "xd"},
      {"tder of x w.r.t. t is xd", 1, "xd"},
      {"the derivative of x wrt t is 0", 0, ""},
      {"the derivative of x wrt t is 0.5", 0, ""},
      {"the derivative of x wrt t =  05x", 0, ""},
  };
  for (const DefCase& c : cases) {
    auto S = fresh();
    const int x = var(*S, "x"), t = var(*S, "t");
    set_line(*S, c.line);
    S->newder = 0;
    zyp::thderv(*S);
    EXPECT_EQ(S->newder, 1) << c.line;
    ASSERT_EQ(S->nd, c.n) << c.line;
    if (c.n == 1) {
      EXPECT_EQ(S->ider[1][1], x) << c.line;
      EXPECT_EQ(S->ider[2][1], t) << c.line;
      EXPECT_EQ(S->ider[3][1], find_var(*S, c.k)) << c.line;
    }
  }
}

TEST(DerivativeDefinition, MalformedLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"the derivative of x wrt t", zyp::tag::thderv1},
      {"the derivative of x wrt t is", zyp::tag::thderv2},
      {"the derivative of x wrt t =", zyp::tag::thderv2},
      {"the derivative x wrt t is y", zyp::tag::nxt},  // no "o" before x
  };
  for (auto [line, tag] : cases) {
    auto S = fresh();
    var(*S, "x");
    set_line(*S, line);
    EXPECT_TRUE(bombs_with(*S, tag, [&] { zyp::thderv(*S); })) << line;
    EXPECT_EQ(S->nd, 0) << line;
  }
}

// ---------------------------------------------------------------- setind

TEST(DerivativeIndex, ColumnsFollowTheTableAndHoldNine) {
  auto S = fresh();
  const int u = var(*S, "u"), v = var(*S, "v");
  // nine definitions of u interleaved with two of v
  for (int k = 1; k <= 11; ++k) {
    S->nd = k;
    S->ider[1][k] = (k == 3 || k == 7) ? v : u;
    S->ider[2][k] = var(*S, ("t" + std::to_string(k)).c_str());
    S->ider[3][k] = u;
  }
  S->newder = 1;
  zyp::setind(*S);
  EXPECT_EQ(S->newder, 0);
  const int want_u[] = {1, 2, 4, 5, 6, 8, 9, 10, 11};
  for (int s = 1; s <= zyp::NDIND; ++s) EXPECT_EQ(S->idind[s][u], want_u[s - 1]);
  EXPECT_EQ(S->idind[1][v], 3);
  EXPECT_EQ(S->idind[2][v], 7);
  EXPECT_EQ(S->idind[3][v], 0);
  // a tenth definition of u does not fit its column
  S->nd = 12;
  S->ider[1][12] = u;
  S->ider[2][12] = v;
  S->ider[3][12] = u;
  EXPECT_TRUE(bombs_with(*S, zyp::tag::NDIND, [&] { zyp::setind(*S); }));
}

// ---------------------------------------------------------------- deriv

struct DiffCase {
  const char* defs;   // derivative definitions, one per line
  const char* sum;    // term lines of f
  const char* wrt;
  const char* want;   // d f / d wrt in canonical order
};

TEST(Differentiation, ProductAndChainRules) {
  const DiffCase cases[] = {
      {"", "x^3 y", "x", "3 x^2 y"},
      {"", "x", "x", "1 e^0"},
      {"", "x-1\n0.5 x^2", "x", "-1 x^-2 + 1 x"},
      {"", "3\ne^2 x", "e", "2 e x"},
      {"", "x y", "t", "0 e^0"},
      {"the derivative of y wrt x is yx", "x y", "x", "1 y + 1 x yx"},
      {"the derivative of u wrt v is uv\nthe derivative of v wrt t is vt", "u^2", "t",
       "2 u uv vt"},
      // two paths, and a second factor reached directly
      {"the derivative of u wrt t is ut\nthe derivative of u wrt v is uv\n"
       "the derivative of v wrt t is vt",
       "u v", "t", "1 v uv vt + 1 v ut + 1 u vt"},
      // a definition of the differentiation variable itself is not followed
      {"the derivative of t wrt s is ts", "t^2", "t", "2 t"},
      // a lone factor with exponent 1 reached by a chain leaves the term
      {"the derivative of u wrt t is ut", "2 u", "t", "2 ut"},
  };
  for (const DiffCase& c : cases) {
    std::string script = "order e x y u v t\n";
    script += std::string(c.defs) + (c.defs[0] ? "\n" : "");
    script += "def f\n" + std::string(c.sum) + "\n\n";
    script += "di g = df/d" + std::string(c.wrt) + "\nend input\n";
    Seen s = run_watch(script, "g");
    EXPECT_EQ(s.sum, c.want) << script << s.r.out;
    EXPECT_EQ(s.fault, "") << script;
  }
}

TEST(Differentiation, SumAboveTheTopOfTheStoreIsRefused) {
  Vars V;
  State& S = *V.S;
  const int f = var(S, "f");
  define(S, f, {{q(1), {{V.x, 2}}}});
  S.ise[f] = S.nt + 1;  // a registry entry past the term store's top
  EXPECT_TRUE(bombs_with(S, zyp::tag::deriv2, [&] { zyp::deriv(S, f, V.x, 1); }));
}

TEST(Differentiation, ExponentOutside16BitsEndsTheRun) {
  Vars V;
  State& S = *V.S;
  const int f = var(S, "f");
  define(S, f, {{q(1), {{V.x, -32768}}}});
  EXPECT_TRUE(bombs_with(S, zyp::tag::expo16, [&] { zyp::deriv(S, f, V.x, 1); }));
}

// ---------------------------------------------------------------- recip

TEST(Reciprocal, SingleTermIsExactWhateverMaxe) {
  Vars V;
  State& S = *V.S;
  const int d = var(S, "d");
  define(S, d, {{q(4), {{V.e, 3}, {V.x, 2}, {V.y, -1}}}});
  S.maxe = 2;  // the term lies above maxe: its inverse is still exact
  zyp::recip(S, d, 1);
  EXPECT_EQ(stext(S, 1), "1/4 e^-3 x^-2 y");
  EXPECT_EQ(zyp::check_store(S), "");
}

TEST(Reciprocal, SeriesToSecondOrder) {
  const std::pair<const char*, const char*> cases[][2] = {
      {{"1\ne", "2"}, {"1 e^0 + -1 e + 1 e^2", ""}},
      {{"2\ne^2", "2"}, {"1/2 e^0 + -1/4 e^2", ""}},
      {{"1\ne\ne^2", "2"}, {"1 e^0 + -1 e", ""}},
      {{"1\ne\ne^2", "1"}, {"1 e^0 + -1 e", ""}},
      {{"1\ne", "0"}, {"1 e^0", ""}},
      {{"x\ne", "2"}, {"1 x^-1 + -1 e x^-2 + 1 e^2 x^-3", ""}},
      {{"2 x\n3 e x\ne^2", "2"},
       {"1/2 x^-1 + -3/4 e x^-1 + -1/4 e^2 x^-2 + 9/8 e^2 x^-1", ""}},
  };
  for (auto& c : cases) {
    std::string script = "order e x\nmaxe = " + std::string(c[0].second) +
                         "\ndef one = 1\ndef d\n" + c[0].first +
                         "\n\ncompute r = one / d\nend input\n";
    Seen s = run_watch(script, "r");
    EXPECT_EQ(s.sum, c[1].first) << script << s.r.out;
    EXPECT_EQ(s.fault, "") << script;
  }
}

// ---------------------------------------------------------------- expnd

struct PowCase {
  const char* a;
  const char* p;
  int maxe, nb;
  const char* want;
};

TEST(SeriesPower, BinomialSeriesBoundedByNbAndMaxe) {
  const PowCase cases[] = {
      {"1\ne", "2", 9999, 7, "1 e^0 + 2 e + 1 e^2"},
      {"1\ne", "-1", 3, 7, "1 e^0 + -1 e + 1 e^2 + -1 e^3"},
      {"1\ne", "0.5", 4, 7, "1 e^0 + 1/2 e + -1/8 e^2 + 1/16 e^3 + -5/128 e^4"},
      {"1\ne", "-0.5", 3, 7, "1 e^0 + -1/2 e + 3/8 e^2 + -5/16 e^3"},
      {"1\nx", "5", 9999, 2, "1 e^0 + 5 x + 10 x^2"},
      {"1\nx", "3", 1, 7, "1 e^0 + 3 x + 3 x^2 + 1 x^3"},
      {"1\ne", "5", 0, 7, "1 e^0"},
      {"1\ne", "5", 9999, 0, "1 e^0"},
      {"1\nx", "0", 9999, 7, "1 e^0"},
      {"1\nx\ne", "2", 1, 7, "1 e^0 + 2 x + 1 x^2 + 2 e + 2 e x"},
  };
  for (const PowCase& c : cases) {
    std::string script = "order e x\nmaxe = " + std::to_string(c.maxe) +
                         "\nnb = " + std::to_string(c.nb) + "\ndef a\n" + c.a +
                         "\n\ndef p = " + c.p + "\ncompute r = a ^ p\nend input\n";
    Seen s = run_watch(script, "r");
    EXPECT_EQ(s.sum, c.want) << script << s.r.out;
    EXPECT_EQ(s.fault, "") << script;
  }
}

TEST(SeriesPower, ExponentVariableWithoutSum) {
  // (1 + x)^p with p never defined; 1^p needs no exponent at all
  Seen s = run_watch("order e x\ndef a\n1\nx\n\ncompute r = a ^ p\nend input\n", "r");
  EXPECT_EQ(s.r.status, 1);
  EXPECT_NE(s.r.out.find(tag_line(zyp::tag::expnd4)), std::string::npos) << s.r.out;
  s = run_watch("order e x\ndef a = 1\ncompute r = a ^ p\nend input\n", "r");
  EXPECT_EQ(s.r.status, 0) << s.r.out;
  EXPECT_EQ(s.sum, "1 e^0");
}

// ---------------------------------------------------------------- extrct

TEST(Extract, SingleAndRangeForms) {
  const std::pair<const char*, const char*> cases[] = {
      {"ex3 w = term k of z", "1 y + 1 x + 1 x y"},
      {"ex w = term k of z", "1 y"},
      {"ex9 w = term k of z", "1 y + 1 x + 1 x y + 1 x^2"},
      {"ex w = terms 2-3 of z", "1 y + 1 x"},
      {"ex w = terms 4 - 99 of z", "1 x y + 1 x^2"},
      {"ex w = terms 5-5 of z", "1 x^2"},
  };
  for (auto [cmd, want] : cases) {
    std::string script = "order e x y\ndef z\n1\nx\ny\nx y\nx^2\n\ndef k = 2\n" +
                         std::string(cmd) + "\nend input\n";
    Seen s = run_watch(script, "w");
    EXPECT_EQ(s.sum, want) << cmd << "\n" << s.r.out;
    EXPECT_EQ(s.fault, "") << cmd;
  }
}

TEST(Extract, RangeBoundsKeepTheirFullValue) {
  // Bounds are not cut to 16 bits: 65538 would become 2, 65537 would become 1.
  struct Case {
    const char* cmd;
    const char* want;  // the sum of w, or the tag that ends the run
    bool bombs;
  };
  const Case cases[] = {
      {"ex w = terms 1-65538 of z", "1 e^0 + 1 y + 1 x + 1 x y + 1 x^2", false},
      {"ex w = terms 4-70000 of z", "1 x y + 1 x^2", false},
      {"ex w = terms 65537-65537 of z", zyp::tag::extrct7, true},
      {"ex w = terms 0-2 of z", zyp::tag::extrct8, true},
      // nothing after the "-": the search for the upper bound leaves the line
      {"ex w = terms 2-", zyp::tag::scan1, true},
  };
  for (const Case& c : cases) {
    std::string script = "order e x y\ndef z\n1\nx\ny\nx y\nx^2\n\n" +
                         std::string(c.cmd) + "\nend input\n";
    Seen s = run_watch(script, "w");
    if (c.bombs) {
      EXPECT_EQ(s.r.status, 1) << c.cmd;
      EXPECT_NE(s.r.out.find(tag_line(c.want)), std::string::npos) << c.cmd << "\n" << s.r.out;
    } else {
      EXPECT_EQ(s.r.status, 0) << c.cmd << "\n" << s.r.out;
      EXPECT_EQ(s.sum, c.want) << c.cmd;
    }
    EXPECT_EQ(s.fault, "") << c.cmd;
  }
}

// ---------------------------------------------------------------- taylor

TEST(Taylor, KnownExpansions) {
  const std::pair<const char*, const char*> cases[] = {
      // e^t-like growth: du/dt = u
      {"the derivative of u wrt t is u\ndef s = u\ntaylor = 4\ntaylor s in t",
       "1 u + 1 t u + 1/2 t^2 u + 1/6 t^3 u + 1/24 t^4 u"},
      // a polynomial is reproduced
      {"def s\nt^3\nt\n3\n\ntaylor = 5\ntaylor s in t", "3 e^0 + 1 t + 1 t^3"},
      // a polynomial is cut at the order
      {"def s\nt^3\nt\n3\n\ntaylor = 2\ntaylor s in t", "3 e^0 + 1 t"},
      // starred and plain forms of t u with du/dt = ud
      {"the derivative of u wrt t is ud\ndef s = t u\ntaylor* s in t", "1 t u + 1 t^2 ud"},
      {"the derivative of u wrt t is ud\ndef s = t u\ntaylor s in t", "1 t u"},
      // the order persists between commands
      {"the derivative of u wrt t is ud\nthe derivative of ud wrt t is udd\n"
       "taylor = 2\ndef s = u\ntaylor s in x\ntaylor s in t",
       "1 u + 1 t ud + 1/2 t^2 udd"},
      // two expansion variables, mixed terms
      {"the derivative of u wrt t is v\nthe derivative of v wrt x is w\ndef s = u\n"
       "taylor = 2\ntaylor s in t*x",
       "1 u + 1 t v + 1 t x w"},
      // a bare number expands in the truncation variable
      {"the derivative of u wrt e is ue\ndef s = u\ntaylor s in 5", "1 u + 1 e ue"},
  };
  for (auto [body, want] : cases) {
    std::string script = "order e t x\n" + std::string(body) + "\nend input\n";
    Seen s = run_watch(script, "s");
    EXPECT_EQ(s.sum, want) << body << "\n" << s.r.out;
    EXPECT_EQ(s.fault, "") << body;
  }
}

TEST(Taylor, StarredFormLeavesNoStrayVariableNumber) {
  // Without a derivative of u the loop stops at once; with one it runs.
  // Either way the work sums must not keep the borrowed variable number,
  // which a later name would receive.
  for (const char* defs : {"", "the derivative of u wrt t is ud\n"}) {
    std::string script = std::string("order e t\n") + defs +
                         "def s = t u\ntaylor = 2\ntaylor* s in t\ndef later = 3 t\n"
                         "end input\n";
    Seen s = run_watch(script, "s");
    EXPECT_EQ(s.r.status, 0) << s.r.out;
    EXPECT_EQ(s.fault, "") << script;
  }
}

TEST(Taylor, WorkSumsAfterTheCommand) {
  // a1 keeps the last derivative, a2 the last group of new terms. In the
  // starred form the borrowed number stands for t in both; given back, the
  // group t·t·ud of a2 becomes t^2 ud.
  struct Case {
    const char* cmd;
    const char* a1;
    const char* a2;
  };
  const Case cases[] = {
      {"taylor* s in t", "1 t ud", "1 t^2 ud"},
      {"taylor s in t", "1 u + 1 t ud", "1 t u"},
  };
  for (const Case& c : cases) {
    std::string script = std::string("order e t\nthe derivative of u wrt t is ud\n") +
                         "def s = t u\n" + c.cmd + "\nend input\n";
    Seen s1 = run_watch(script, "A?1");
    Seen s2 = run_watch(script, "A?2");
    EXPECT_EQ(s1.sum, c.a1) << c.cmd << "\n" << s1.r.out;
    EXPECT_EQ(s2.sum, c.a2) << c.cmd;
    EXPECT_EQ(s1.fault, "") << c.cmd;
  }
}

TEST(Taylor, TermsAboveMaxeAreDropped) {
  Seen s = run_watch(
      "order e t\ndef s\nt\ne^3\n\nmaxe = 2\ntaylor s in t\nend input\n", "s");
  EXPECT_EQ(s.r.status, 0) << s.r.out;
  EXPECT_EQ(s.sum, "1 t");
  EXPECT_EQ(s.fault, "");
}

}  // namespace
