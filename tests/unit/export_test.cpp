// The exports beside the output on small scripts: what each writes, the
// nearest double of a fraction, names each target would misread, the
// series-power cut carried by compute, the last JSON object, and the
// layout of the Fortran and C statements.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "export/export.h"
#include "input/input.h"
#include "export_support.h"

namespace {

using zyptest::Json;
constexpr bool kReal = zyp::cfg::kReal;

TEST(FractionDouble, NearestDoubleTiesToEven) {
  struct Case {
    const char *num, *den;
    double want;
  };
  const std::vector<Case> cases = {
      {"1", "3", 1.0 / 3.0},
      {"2", "7", 2.0 / 7.0},
      {"0", "5", 0.0},
      {"10", "1", 10.0},
      {"9007199254740993", "1", 9007199254740992.0},   // a tie: down to even
      {"9007199254740995", "1", 9007199254740996.0},   // a tie: up to even
      {"9007199254740994", "1", 9007199254740994.0},
      {"18014398509481987", "2", 9007199254740994.0},  // 2^53 + 1.5 rounds up
      {"123456789012345678901234567890", "7", 1.7636684144620811e+28},
      {"1", "300000000000000000000000000000000000000000", 3.3333333333333335e-42},
      {"1000000000000000000000000000000000000000000000000000000000000000000000000000000",
       "3000000000000000000000000000000000000000000000000000000000000000000000000000000", 1.0 / 3.0},
  };
  for (const auto& c : cases) EXPECT_EQ(zyp::fraction_double(c.num, c.den), c.want) << c.num << "/" << c.den;
  // Beyond the range: infinity; below half the smallest subnormal: zero.
  EXPECT_EQ(zyp::fraction_double("1" + std::string(400, '0'), "1"), HUGE_VAL);
  EXPECT_EQ(zyp::fraction_double("1", "1" + std::string(400, '0')), 0.0);
  EXPECT_EQ(zyp::fraction_double("1", "1" + std::string(310, '0')), 1e-310);  // subnormal
  const std::string p1074 = [] {  // 2^1074 in decimal
    std::vector<int> d{1};
    for (int i = 0; i < 1074; ++i) {
      int carry = 0;
      for (int& x : d) {
        x = x * 2 + carry;
        carry = x / 10;
        x %= 10;
      }
      if (carry) d.push_back(carry);
    }
    std::string s;
    for (auto it = d.rbegin(); it != d.rend(); ++it) s += static_cast<char>('0' + *it);
    return s;
  }();
  EXPECT_EQ(zyp::fraction_double("1", p1074), std::ldexp(1.0, -1074));
  EXPECT_EQ(zyp::fraction_double("3", p1074), std::ldexp(3.0, -1074));
}

// Names a target would read as something else are written NAME_k.
TEST(TargetName, RenamesWhatATargetWouldMisread) {
  auto S = zyptest::fresh_state();
  const std::vector<std::string> names = {"e", "x", "E", "int", "X", "a.1", "pow", "N", "x2"};
  for (const auto& n : names) zyp::varnum(*S, n);
  struct Case {
    std::string name;
    zyp::NameTarget t;
    std::string want;
  };
  using T = zyp::NameTarget;
  const std::vector<Case> cases = {
      {"x", T::expr, "x"},       {"E", T::expr, "E_4"},      {"E", T::c, "E"},
      {"E", T::fortran, "E_4"},  // the same as e, but for case
      {"int", T::c, "int_5"},    {"int", T::expr, "int"},    {"X", T::fortran, "X_6"},
      {"x", T::fortran, "x"},    {"a.1", T::expr, "a_1_7"},  {"a.1", T::c, "a_1_7"},
      {"pow", T::c, "pow_8"},    {"N", T::expr, "N_9"},      {"x2", T::fortran, "x2"},
  };
  for (const auto& c : cases) {
    const int v = zyp::varnum(*S, c.name);
    EXPECT_EQ(zyp::target_name(*S, v, c.t), c.want) << c.name;
  }
}

std::string plain_out(const std::string& script) { return zyp::run(script, zyptest::fixed_clock).out; }

// At np = 0 the exports are written all the same; a term print cannot
// show (an exponent of 100) reaches every export before print stops; the
// last JSON object names the report and its line.
TEST(Exports, WrittenBeforePrintAtAnyLevel) {
  const std::string script =
      "order e x\nmaxe = 200\nnp = 0\ndef f\n1\ne x\n\nprint f\nnp = 2\ndef g = 3 e^2 x^100\n"
      "print g\nend input\n";
  const zyptest::ExportRun x = zyptest::run_exports(script);
  EXPECT_EQ(x.out, plain_out(script));
  ASSERT_EQ(x.result.status, 1);
  const auto objs = zyptest::json_lines(x.json);
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_EQ(objs[0]["name"].text, "f");
  EXPECT_EQ(objs[0]["line"].text, "8");
  EXPECT_EQ(objs[0]["truncation"]["variable"].text, "e");
  EXPECT_EQ(objs[0]["truncation"]["maxe"].text, "200");
  ASSERT_EQ(objs[0]["terms"].items.size(), 2u);
  EXPECT_TRUE(objs[0]["terms"].items[0]["powers"].fields.empty());  // the constant term
  EXPECT_EQ(objs[1]["line"].text, "11");
  const Json& t = objs[1]["terms"].items.at(0);
  EXPECT_EQ(t["coefficient"].text, "3");
  ASSERT_EQ(t["powers"].fields.size(), 2u);
  EXPECT_EQ(t["powers"]["x"].text, "100");
  EXPECT_EQ(objs[2]["end"].text, "fatal");
  EXPECT_EQ(objs[2]["tag"].text, "print2");
  EXPECT_EQ(objs[2]["line"].text, "11");
  EXPECT_NE(x.tex.find("3 e^{2} x^{100} + O(e^{201})"), std::string::npos) << x.tex;
  const std::string c3 = kReal ? "3.0" : "3";
  EXPECT_NE(x.expr.find("g = " + c3 + "*e^2*x^100;\n"), std::string::npos) << x.expr;
}

TEST(Exports, TheirTexts) {
  const std::string script = std::string("order e x y\nmaxe = 3\ndef g\n1\n") +
                             (kReal ? "-0.5 e x\n0.25 e^2 y^-1\n" : "-1/2 e x\n1/4 e^2 y^-1\n") +
                             "e^2 x^2\n-1 e^3\n\nprint g\nmaxe = 9999\nprint g\nprint none\nend input\n";
  const zyptest::ExportRun x = zyptest::run_exports(script);
  ASSERT_EQ(x.result.status, 0) << x.out;
  const std::string half = kReal ? "0.5" : "\\tfrac{1}{2}", quarter = kReal ? "0.25" : "\\tfrac{1}{4}";
  const std::string display = "\\begin{align*}\ng &= 1 \\\\\n&\\quad - " + half + " e x \\\\\n&\\quad + " + quarter +
                              " e^{2} y^{-1} + e^{2} x^{2} \\\\\n&\\quad - e^{3}";
  EXPECT_EQ(x.tex, "% g (print at line 10)\n" + display + " + O(e^{4})\n\\end{align*}\n" +
                       "% g (print at line 12)\n" + display + "\n\\end{align*}\n");
  const std::string ex = kReal ? "g = 1.0 - 0.5*e*x + 0.25*e^2*y^(-1) + e^2*x^2 - e^3;\n"
                               : "g = 1 - 1/2*e*x + 1/4*e^2*y^(-1) + e^2*x^2 - e^3;\n";
  EXPECT_EQ(x.expr, ex + ex);
  const auto objs = zyptest::json_lines(x.json);
  ASSERT_EQ(objs.size(), 4u);
  EXPECT_FALSE(objs[2]["defined"].b);
  EXPECT_TRUE(objs[2]["terms"].items.empty());
  EXPECT_EQ(objs[3]["end"].text, "normal");
}

// Names reach JSON as they are and the other exports renamed.
TEST(Exports, NamesAsEachTargetNeedsThem) {
  const std::string script = "order e x\ndef E = 2 e x\ndef a\"b = x\nprint E\nprint a\"b\nend input\n";
  const zyptest::ExportRun x = zyptest::run_exports(script);
  ASSERT_EQ(x.result.status, 0) << x.out;
  const auto objs = zyptest::json_lines(x.json);
  EXPECT_EQ(objs[0]["name"].text, "E");
  EXPECT_EQ(objs[1]["name"].text, "a\"b");
  EXPECT_NE(x.expr.find("E_4 = 2"), std::string::npos) << x.expr;
  EXPECT_NE(x.expr.find("a_b_5 = x;"), std::string::npos) << x.expr;
  EXPECT_NE(x.tex.find("\\mathit{a\"b} &= x"), std::string::npos) << x.tex;
}

// nb_cut: set on f after the line "def h" (as the series power sets it on
// its result), carried by compute
// to what is made from it, cleared by a new definition.
TEST(Exports, SeriesPowerCutTravelsWithCompute) {
  const std::string script =
      "order e x\ndef f\n1\ne x\n\ndef h = x\ncompute g = f * h\ncompute k = h + h\ncompute m = g\n"
      "print g\nprint k\nprint m\ndef g = x\nprint g\nend input\n";
  const zyptest::ExportRun x = zyptest::run_exports(script, zyp::StmtForm::fixed, [](zyp::State& S) {
    if (std::string(S.cline0 + 1, 5) == "def h") S.nb_cut[zyp::varnum(S, "f")] = 1;
  });
  ASSERT_EQ(x.result.status, 0) << x.out;
  const auto objs = zyptest::json_lines(x.json);
  ASSERT_EQ(objs.size(), 5u);
  EXPECT_TRUE(objs[0]["nb_cut"].b);   // g = f * h
  EXPECT_FALSE(objs[1]["nb_cut"].b);  // k = h + h
  EXPECT_TRUE(objs[2]["nb_cut"].b);   // m = g
  EXPECT_FALSE(objs[3]["nb_cut"].b);  // g defined anew
  EXPECT_NE(x.tex.find("% note: the series power"), std::string::npos);
  EXPECT_NE(x.tex.find("\\text{(series power cut at nb)}"), std::string::npos);
  EXPECT_EQ(zyptest::lines_of(x.expr)[0].rfind("\\\\ g: the series power", 0), 0u) << x.expr;
}

// The Fortran and C statements: a statement of at most 100 terms, lines
// of at most 80 columns, "&" on every line that goes on, double-precision
// constants only.
TEST(Statements, FortranAndCLayout) {
  std::string script = "order e x y\ndef a\n1\n";
  for (int k = 1; k <= 11; ++k) script += (kReal ? "0.5 e^" : "1/3 e^") + std::to_string(k) + " x\n";
  script += "\ndef b\n1\n";
  for (int k = 1; k <= 11; ++k) script += "y^" + std::to_string(k) + "\n";
  script += "\ncompute p = a * b\nform p\ndef q\n3 ";
  for (int k = 1; k <= 6; ++k) script += "longname123456" + std::to_string(k) + (k == 5 ? "^-2 " : " ");
  script += "x\n-1 y\n\nform q\nend input\n";
  for (zyp::StmtForm f : {zyp::StmtForm::f90, zyp::StmtForm::c}) {
    const bool f90 = f == zyp::StmtForm::f90;
    SCOPED_TRACE(f90 ? "f90" : "c");
    const zyptest::ExportRun x = zyptest::run_exports(script, f);
    ASSERT_EQ(x.result.status, 0) << x.out;
    std::vector<std::string> lines;
    for (const auto& cmd : x.commands)
      if (cmd.text[0] == 'f')
        for (const auto& l : zyptest::lines_of(x.out.substr(cmd.begin, cmd.end - cmd.begin)))
          if (l.find("form") == std::string::npos) lines.push_back(l);
    int starts = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      EXPECT_LE(l.size(), 80u) << l;
      if (l.rfind("p = ", 0) == 0 || l.rfind("q = ", 0) == 0) ++starts;
      const bool last = i + 1 == lines.size() || lines[i + 1].rfind("q = ", 0) == 0 ||
                        (lines[i + 1][0] != ' ' && lines[i + 1].find(" = ") != std::string::npos);
      if (f90) {
        EXPECT_EQ(l.size() >= 2 && l.substr(l.size() - 2) == " &", !last) << l;
      } else {
        EXPECT_EQ(l.back() == ';', last) << l;
      }
      // Every constant is a double: D exponents in Fortran, a point or an
      // exponent in C (the exponents of pow and ** are whole numbers).
      const std::regex constant(f90 ? R"((^|[ =(*/+-])(\d[\d.]*(D[-+]?\d+)?)(?![\d.D]))" : R"((^|[ =/+-])(\d+(\.\d*)?))");
      for (auto it = std::sregex_iterator(l.begin(), l.end(), constant); it != std::sregex_iterator(); ++it) {
        const std::string c = (*it)[2].str();
        const size_t at = static_cast<size_t>(it->position(2));
        if (at >= 2 && l.compare(at - 2, 2, "**") == 0) continue;
        if (at >= 2 && l.compare(at - 2, 2, ", ") == 0) continue;
        if (f90) EXPECT_NE(c.find('D'), std::string::npos) << c << " in " << l;
        else EXPECT_NE(c.find('.'), std::string::npos) << c << " in " << l;
      }
    }
    EXPECT_EQ(starts, 3) << "p (121 terms) in two statements, q in one";
  }
}

}  // namespace
