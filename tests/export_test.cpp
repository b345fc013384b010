// The exports on every golden script: each JSON line is JSON and holds what
// zypout prints for the same print command; the output is the same with
// the exports on; --statements changes only the form command's lines. Then
// the exports read by the tools they are for, each skipped when the tool
// is not installed: gp and SymPy read the expressions, gfortran and cc
// compile the statements, pdflatex or lualatex the displays.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "driver/driver.h"
#include "export_support.h"
#include "text_file.h"

namespace fs = std::filesystem;
using zyptest::Json;

namespace {

constexpr bool kReal = zyp::cfg::kReal;

struct Case {
  std::string name, script;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> v = [] {
    std::vector<Case> c;
    for (const auto& e : fs::directory_iterator(ZYP_GOLDEN_DIR))
      if (e.is_directory() && fs::exists(e.path() / "zypin"))
        c.push_back({e.path().filename().string(), zyptest::read_file(e.path() / "zypin")});
    std::sort(c.begin(), c.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    return c;
  }();
  return v;
}

std::vector<std::string> words(const std::string& l) {
  std::istringstream in(l);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// ------------------------------------------------------------ printouts

// A line that prints `name`: a word of a print command and the name after
// it (also as the command of an if line).
bool prints(const std::string& line, const std::string& name) {
  const auto w = words(line);
  for (size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i][0] == 'p' && w[i].size() >= 3 && w[i][2] == 'i' && w[i + 1].rfind(name, 0) == 0) return true;
  return false;
}

struct Printed {
  std::string coef;                              // as printed ("" for zypreal's 1)
  std::vector<std::pair<std::string, int>> powers;  // exponent 0 left out
};

// "x", "x^2", "y-1" as a name and its exponent.
std::pair<std::string, int> printed_factor(const std::string& f) {
  const size_t p = f.find_first_of("^-");
  if (p == std::string::npos) return {f, 1};
  const int e = std::stoi(f.substr(p + 1));
  return {f.substr(0, p), f[p] == '-' ? -e : e};
}

// The terms print wrote after its echo in `lines` (empty when it wrote none);
// `nothing` is set by "there is nothing to print".
std::vector<Printed> printout(const std::vector<std::string>& lines, const std::string& name, bool& nothing,
                              bool& echoed) {
  std::vector<Printed> t;
  nothing = echoed = false;
  size_t i = 0;
  while (i < lines.size() && !prints(lines[i], name)) ++i;
  if (i == lines.size()) return t;
  echoed = true;
  const size_t lead = std::string(zyp::cfg::kPrintLead).size() + 3 + std::string(zyp::cfg::kPrintGap).size();
  const std::string cont(static_cast<size_t>(zyp::cfg::kPrintContBlanks), ' ');
  for (++i; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (words(l) == words(zyp::cfg::kNothing)) {
      nothing = true;
      break;
    }
    if (l.size() <= lead || words(l.substr(0, lead)) != std::vector<std::string>{std::to_string((t.size() + 1) % 1000)})
      break;
    std::string text = l.substr(lead);
    if (i + 1 < lines.size() && lines[i + 1].rfind(cont, 0) == 0 && lines[i + 1].size() > cont.size() &&
        lines[i + 1][cont.size()] != ' ')
      text += lines[++i].substr(cont.size());
    auto w = words(text);
    Printed p;
    size_t f = 0;
    if (!w.empty() && !std::isalpha(static_cast<unsigned char>(w[0][0]))) p.coef = w[f++];
    for (; f < w.size(); ++f) {
      auto pf = printed_factor(w[f]);
      if (pf.second != 0) p.powers.push_back(pf);
    }
    t.push_back(p);
  }
  return t;
}

double real_text(std::string s) {
  for (char& c : s)
    if (c == 'D') c = 'e';
  if (s.empty()) return 1;
  if (s == "-") return -1;
  return std::stod(s);
}

// ------------------------------------------------------------ the golden scripts

TEST(ExportGolden, JsonHoldsWhatZypoutPrints) {
  int compared = 0, unprinted = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const zyptest::ExportRun x = zyptest::run_exports(c.script);
    std::vector<Json> objs;
    try {
      objs = zyptest::json_lines(x.json);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    ASSERT_FALSE(objs.empty());
    // The last object tells how the run ended.
    const Json& end = objs.back();
    ASSERT_TRUE(end.has("end"));
    EXPECT_EQ(end["end"].text, x.result.status == 0 ? "normal" : "fatal");
    EXPECT_EQ(end["program"].text, zyp::cfg::kProgram);
    if (x.result.status == 1) {
      std::string tag = x.result.tag;
      tag.erase(0, tag.find_first_not_of(' '));
      tag.erase(tag.find_last_not_of(' ') + 1);
      EXPECT_EQ(end["tag"].text, tag);
      EXPECT_EQ(end["line"].text, std::to_string(x.result.file_line));
    }
    ASSERT_EQ(objs.size(), x.json_at.size());
    const auto script = zyptest::lines_of(c.script);
    for (size_t k = 0; k + 1 < objs.size(); ++k) {
      const Json& o = objs[k];
      const std::string name = o["name"].text;
      SCOPED_TRACE("print " + name + " at line " + o["line"].text);
      EXPECT_EQ(o["program"].text, zyp::cfg::kProgram);
      // "line" is the script's own line: the print command of this name.
      const size_t line = std::stoul(o["line"].text);
      ASSERT_GE(line, 1u);
      ASSERT_LE(line, script.size());
      EXPECT_TRUE(prints(script[line - 1], name)) << script[line - 1];
      // The output of this print command: from the object to the end of
      // its command (or of the output, when print ended the run).
      size_t end_at = x.out.size();
      bool complete = false;
      for (const auto& cmd : x.commands)
        if (cmd.begin <= x.json_at[k] && x.json_at[k] < cmd.end) {
          end_at = cmd.end;
          complete = true;
          break;
        }
      // It begins where the command before it ended: the echo of the print
      // line may have reached the sink before the JSON object did.
      size_t start = 0;
      for (const auto& cmd : x.commands)
        if (cmd.end <= x.json_at[k]) start = std::max(start, cmd.end);
      const auto lines = zyptest::lines_of(x.out.substr(start, end_at - start));
      bool nothing = false, echoed = false;
      const auto printed = printout(lines, name, nothing, echoed);
      const auto& terms = o["terms"].items;
      EXPECT_EQ(o["defined"].b, !terms.empty());
      if (!echoed || (printed.empty() && !nothing)) {
        ++unprinted;  // np = 0 (or print ended the run at its first term)
        continue;
      }
      EXPECT_EQ(nothing, !o["defined"].b);
      if (complete) {
        EXPECT_EQ(printed.size(), terms.size());
      }
      ASSERT_LE(printed.size(), terms.size());
      for (size_t i = 0; i < printed.size(); ++i) {
        const Json& t = terms[i];
        if (kReal) {
          ASSERT_EQ(t["coefficient"].kind, Json::number) << i;
          const double want = real_text(printed[i].coef), got = std::stod(t["coefficient"].text);
          EXPECT_NEAR(got, want, 1e-11 * std::max(1.0, std::fabs(want))) << "term " << i + 1;
        } else {
          ASSERT_EQ(t["coefficient"].kind, Json::string) << i;
          EXPECT_EQ(t["coefficient"].text, printed[i].coef) << "term " << i + 1;
        }
        std::vector<std::pair<std::string, int>> powers;
        for (const auto& [n, e] : t["powers"].fields) powers.emplace_back(n, std::stoi(e.text));
        EXPECT_EQ(powers, printed[i].powers) << "term " << i + 1;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(unprinted, 0);
}

// The exports change nothing of the output, and --statements only the
// lines of the form commands.
TEST(ExportGolden, OutputUnchanged) {
  int forms = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const zyp::RunResult plain = zyp::run(c.script, zyptest::fixed_clock);
    const zyptest::ExportRun fixed = zyptest::run_exports(c.script);
    EXPECT_EQ(fixed.out, plain.out);
    EXPECT_EQ(fixed.result.status, plain.status);
    for (zyp::StmtForm f : {zyp::StmtForm::f90, zyp::StmtForm::c}) {
      const zyptest::ExportRun x = zyptest::run_exports(c.script, f);
      EXPECT_EQ(x.result.status, plain.status);
      ASSERT_EQ(x.commands.size(), fixed.commands.size());
      for (size_t i = 0; i < x.commands.size(); ++i) {
        const auto& a = fixed.commands[i];
        const auto& b = x.commands[i];
        ASSERT_EQ(a.text, b.text);
        const std::string sa = fixed.out.substr(a.begin, a.end - a.begin);
        const std::string sb = x.out.substr(b.begin, b.end - b.begin);
        const bool form = a.text[0] == 'f' && a.text[1] != 'l';
        if (!form) {
          EXPECT_EQ(sa, sb) << a.text;
        }
        if (form && sa != sb) ++forms;
      }
      EXPECT_EQ(x.out.substr(x.commands.empty() ? 0 : x.commands.back().end),
                fixed.out.substr(fixed.commands.empty() ? 0 : fixed.commands.back().end));
    }
  }
  EXPECT_GT(forms, 10);
}

// The JSON objects of the sums that the expression export writes as
// expressions (a sum with a coefficient n/0 is a comment there), and the
// expression lines.
std::vector<Json> expressed(const zyptest::ExportRun& x, std::vector<std::string>& exprs) {
  std::vector<Json> v;
  for (const Json& o : zyptest::json_lines(x.json)) {
    if (!o.has("defined") || !o["defined"].b) continue;
    bool valueless = false;
    for (const Json& t : o["terms"].items) {
      const std::string& c = t["coefficient"].text;
      valueless = valueless || (c.size() > 2 && c.compare(c.size() - 2, 2, "/0") == 0);
    }
    if (!valueless) v.push_back(o);
  }
  for (const auto& l : zyptest::lines_of(x.expr))
    if (l.rfind("\\\\", 0) != 0) exprs.push_back(l);
  return v;
}

// zypreal's expressions give every coefficient with 17 digits that read
// back as the double of the JSON export.
TEST(ExportGolden, ExpressionsMatchJson) {
  int lines = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const zyptest::ExportRun x = zyptest::run_exports(c.script);
    std::vector<std::string> exprs;
    const std::vector<Json> defined = expressed(x, exprs);
    ASSERT_EQ(exprs.size(), defined.size());
    for (size_t k = 0; k < exprs.size(); ++k) {
      ++lines;
      const std::string& e = exprs[k];
      ASSERT_EQ(e.back(), ';') << e;
      if (!kReal) continue;
      // The numbers of the line, in order, are the magnitudes of the
      // coefficients that are not plus or minus one.
      const std::regex num(R"((^|[ =\-+])(\d+\.\d*(e[-+]\d+)?|\d+e[-+]\d+))");
      std::vector<double> got;
      const std::string rhs = e.substr(e.find('=') + 1);
      for (auto it = std::sregex_iterator(rhs.begin(), rhs.end(), num); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[2].str().find_first_of("0123456789"), 0u);
        got.push_back(std::strtod((*it)[2].str().c_str(), nullptr));
      }
      std::vector<double> want;
      for (const Json& t : defined[k]["terms"].items) {
        const double v = std::fabs(std::strtod(t["coefficient"].text.c_str(), nullptr));
        if (v != 1.0 || t["powers"].fields.empty()) want.push_back(v);
      }
      EXPECT_EQ(got, want) << e;
    }
  }
  EXPECT_GT(lines, 200);
}

// ------------------------------------------------------------ the tools

bool have(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its standard output and error, and whether it
// ended with status 0.
std::pair<bool, std::string> shell(const std::string& cmd) {
  const fs::path o = fs::temp_directory_path() / ("zyp-export-" + std::to_string(::getpid()) + ".log");
  const int rc = std::system((cmd + " >" + o.string() + " 2>&1").c_str());
  std::string out = zyptest::read_file(o);
  fs::remove(o);
  return {WIFEXITED(rc) && WEXITSTATUS(rc) == 0, out};
}

class Tools : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zyp-export-" + std::to_string(::getpid()) + "-" + zyptest::build_name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void put(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  fs::path dir_;
};

// The expression of a JSON sum as the test writes it itself: each term a
// product of the coefficient and the factors.
std::string reference(const Json& o) {
  std::string r;
  for (const Json& t : o["terms"].items) {
    if (!r.empty()) r += " + ";
    r += "(" + t["coefficient"].text + ")";
    for (const auto& [n, e] : t["powers"].fields) r += "*" + n + "^(" + e.text + ")";
  }
  return r.empty() ? "0" : r;
}

bool plain_names(const Json& o) {
  auto plain = [](const std::string& n) {
    return std::all_of(n.begin(), n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
  };
  if (!plain(o["name"].text)) return false;
  for (const Json& t : o["terms"].items)
    for (const auto& f : t["powers"].fields)
      if (!plain(f.first)) return false;
  return true;
}

// Pairs of (right-hand side of the expression export, the test's own
// expression from the JSON export) of every golden script whose names are
// written as they stand.
std::vector<std::pair<std::string, std::string>> golden_pairs(std::string& whole_files, const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> v;
  for (const Case& c : cases()) {
    const zyptest::ExportRun x = zyptest::run_exports(c.script);
    std::vector<std::string> exprs;
    const std::vector<Json> defined = expressed(x, exprs);
    if (exprs.size() != defined.size()) continue;  // the test above says so
    // gp assigns each name as it reads the file: a file is read whole
    // when no sum holds a name that an earlier line assigned.
    std::set<std::string> assigned;
    bool reads_back = true;
    for (const Json& o : defined) {
      for (const Json& t : o["terms"].items)
        for (const auto& f : t["powers"].fields) reads_back = reads_back && !assigned.count(f.first);
      assigned.insert(o["name"].text);
    }
    const std::string file = (dir / (c.name + ".gp")).string();
    std::ofstream(file, std::ios::binary) << x.expr;
    // Each file is read as by a fresh gp: the names it assigns are freed after it.
    if (!x.expr.empty() && reads_back) {
      whole_files += "read(\"" + file + "\");\n";
      for (const std::string& e : exprs) whole_files += "kill(" + e.substr(0, e.find(" = ")) + ");\n";
    }
    for (size_t k = 0; k < exprs.size(); ++k) {
      const std::string lhs = exprs[k].substr(0, exprs[k].find(" = "));
      if (!plain_names(defined[k]) || lhs != defined[k]["name"].text) continue;
      v.emplace_back(exprs[k].substr(lhs.size() + 3, exprs[k].size() - lhs.size() - 4), reference(defined[k]));
    }
  }
  return v;
}

TEST_F(Tools, GpReadsTheExpressions) {
  if (!have("gp")) GTEST_SKIP() << "gp is not installed";
  if (kReal) GTEST_SKIP() << "the reference is exact; zypreal's numbers are checked against the JSON export";
  std::string reads;
  const auto pairs = golden_pairs(reads, dir_);
  ASSERT_GT(pairs.size(), 200u);
  // Every file as it stands.
  put("read.gp", reads + "print(\"read all\");\n");
  auto [ok, out] = shell("gp -q -f --default parisize=64000000 " + (dir_ / "read.gp").string() + " </dev/null");
  EXPECT_TRUE(ok) << out;
  EXPECT_EQ(out, "read all\n");
  // Each right-hand side equals the sum of the JSON terms.
  std::string s;
  for (size_t i = 0; i < pairs.size(); ++i)
    s += "if((" + pairs[i].first + ") - (" + pairs[i].second + ") != 0, print(\"differs " + std::to_string(i) + "\"));\n";
  put("same.gp", s + "print(\"compared\");\n");
  std::tie(ok, out) = shell("gp -q -f --default parisize=64000000 " + (dir_ / "same.gp").string() + " </dev/null");
  EXPECT_TRUE(ok) << out;
  EXPECT_EQ(out, "compared\n");
}

TEST_F(Tools, SympyReadsTheExpressions) {
  if (!have("python3") || !shell("python3 -c 'import sympy'").first) GTEST_SKIP() << "SymPy is not installed";
  std::string reads;
  const auto pairs = golden_pairs(reads, dir_);
  ASSERT_GT(pairs.size(), 200u);
  std::string data;
  for (const auto& [rhs, ref] : pairs) data += rhs + "\n" + ref + "\n";
  put("pairs.txt", data);
  // The manual's one line, then a comparison: exact, or for zypreal at a
  // point within a few units of the last place of the sum of magnitudes.
  put("check.py", std::string(R"(import sys
from sympy import Rational, Abs, Add, expand
from sympy.parsing.sympy_parser import parse_expr, standard_transformations, convert_xor
T = standard_transformations + (convert_xor,)
lines = open(sys.argv[1]).read().split("\n")
bad = 0
for i in range(0, len(lines) - 1, 2):
    a = parse_expr(lines[i], transformations=T)
    b = parse_expr(lines[i + 1], transformations=T)
    if )") + (kReal ? "True" : "False") + R"(:
        point = {s: Rational(3 + k, 7 + 2 * k) for k, s in enumerate(sorted(b.free_symbols, key=str))}
        terms = Add.make_args(expand(b))
        mag = sum(Abs(t.subs(point)) for t in terms)
        ok = Abs(a.subs(point) - b.subs(point)) <= 4 * 2.0**-52 * mag
    else:
        ok = expand(a - b) == 0
    if not ok:
        bad += 1
        print("differs:", lines[i])
print("compared", len(lines) // 2, "bad", bad)
)");
  auto [ok, out] = shell("python3 " + (dir_ / "check.py").string() + " " + (dir_ / "pairs.txt").string());
  EXPECT_TRUE(ok) << out;
  EXPECT_EQ(out, "compared " + std::to_string(pairs.size()) + " bad 0\n");
}

// A few sums with fractions that are no binary fractions, negative powers,
// many terms (a second statement) and, in zypbig, coefficients beyond 2^53.
const std::string kStatementSums = std::string(R"(order e x y z
maxe = 14
def f
1
e x
)") + (kReal ? "0.3 e^2 y\n" : "1/3 e^2 y\n") + R"(e^3 z^2

def h = -0.5
compute g = f ^ h
def w
)" + (zyp::cfg::kBig ? "123456789012345678901234567/3 e x\n-98765432109876543210/7 y^3\n2/3 z\n"
      : kReal        ? "12345.1 e x\n-98765.7 y^3\n0.7 z\n"
                     : "12345/3 e x\n-98765/7 y^3\n2/3 z\n") + R"(-1
)" + (kReal ? "0.1" : "1/10") + R"( x y^-2 z

compute p = f * w
form g
form w
form p
print g
print w
print p
end input
)";

// Statements of a form, compiled into a program that sets the variables to
// values and writes each sum; compared with the sums of the JSON terms
// taken in long double, within four units in the last place of the sum of
// the terms' magnitudes.
void compile_and_compare(const fs::path& dir, zyp::StmtForm form) {
  const zyptest::ExportRun x = zyptest::run_exports(kStatementSums, form);
  ASSERT_EQ(x.result.status, 0) << x.out;
  const std::map<std::string, long double> at = {{"e", 0.375L}, {"x", 0.8125L}, {"y", -1.25L}, {"z", 0.6875L}};
  std::vector<std::string> names, stmts;
  for (const auto& cmd : x.commands)
    if (cmd.text[0] == 'f') {
      names.push_back(words(cmd.text)[1]);
      for (const auto& l : zyptest::lines_of(x.out.substr(cmd.begin, cmd.end - cmd.begin)))
        if (l.rfind(" form", 0) != 0 && l.rfind("form", 0) != 0) stmts.push_back(l);
    }
  ASSERT_EQ(names.size(), 3u);
  const bool f90 = form == zyp::StmtForm::f90;
  std::string src;
  if (f90) {
    src = "program sums\n  implicit none\n  double precision :: e, x, y, z, g, w, p\n";
    for (const auto& [n, v] : at) src += "  " + n + " = " + zyptest::lines_of(std::to_string(static_cast<double>(v)))[0] + "D0\n";
    for (const auto& s : stmts) src += "  " + s + "\n";
    src += "  write (*, '(3ES26.17)') g, w, p\nend program sums\n";
  } else {
    src = "#include <math.h>\n#include <stdio.h>\nint main(void) {\n  double e, x, y, z, g, w, p;\n";
    for (const auto& [n, v] : at) src += "  " + n + " = " + std::to_string(static_cast<double>(v)) + ";\n";
    for (const auto& s : stmts) src += "  " + s + "\n";
    src += "  printf(\"%.17e %.17e %.17e\\n\", g, w, p);\n  return 0;\n}\n";
  }
  const fs::path file = dir / (f90 ? "sums.f90" : "sums.c");
  std::ofstream(file) << src;
  const std::string exe = (dir / (f90 ? "sums_f" : "sums_c")).string();
  auto [ok, out] = shell((f90 ? "gfortran -O0 -o " : "cc -std=c99 -O0 -o ") + exe + " " + file.string() + " -lm");
  ASSERT_TRUE(ok) << out << "\n" << src;
  std::tie(ok, out) = shell(exe);
  ASSERT_TRUE(ok) << out;
  std::istringstream values(out);
  std::map<std::string, Json> sums;
  for (const Json& o : zyptest::json_lines(x.json))
    if (o.has("name")) sums[o["name"].text] = o;
  for (const std::string n : {"g", "w", "p"}) {
    double got = 0;
    values >> got;
    long double sum = 0, mag = 0;
    for (const Json& t : sums.at(n)["terms"].items) {
      const std::string c = t["coefficient"].text;
      const size_t s = c.find('/');
      long double v = s == std::string::npos ? std::strtold(c.c_str(), nullptr)
                                              : std::strtold(c.substr(0, s).c_str(), nullptr) /
                                                    std::strtold(c.substr(s + 1).c_str(), nullptr);
      for (const auto& [f, e] : t["powers"].fields) v *= std::pow(at.at(f), static_cast<long double>(std::stoi(e.text)));
      sum += v;
      mag += std::fabs(v);
    }
    EXPECT_LE(std::fabs(static_cast<long double>(got) - sum), 4 * 0x1p-52L * mag)
        << n << ": " << got << " against " << static_cast<double>(sum) << "\n" << src;
  }
}

TEST_F(Tools, GfortranCompilesF90Statements) {
  if (!have("gfortran")) GTEST_SKIP() << "gfortran is not installed";
  compile_and_compare(dir_, zyp::StmtForm::f90);
}

TEST_F(Tools, CcCompilesCStatements) {
  if (!have("cc")) GTEST_SKIP() << "cc is not installed";
  compile_and_compare(dir_, zyp::StmtForm::c);
}

// The example that reads a JSON export with Python, end to end.
TEST_F(Tools, ExampleReadsTheJsonExport) {
  if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
  const fs::path ex = fs::path(ZYP_GOLDEN_DIR) / "../../examples/export";
  const zyptest::ExportRun x = zyptest::run_exports(zyptest::read_file(ex / "zypin"));
  ASSERT_EQ(x.result.status, 0);
  put("root.json", x.json);
  auto [ok, out] = shell("python3 " + (ex / "read.py").string() + " " + (dir_ / "root.json").string());
  ASSERT_TRUE(ok) << out;
  // sum of C(1/2, k) / 10^k, k = 0..6
  double want = 0, c = 1;
  for (int k = 0; k <= 6; ++k, c *= (0.5 - (k - 1)) / k) want += c * std::pow(0.1, k);
  const std::string head = "g to e^6 at e = 1/10, x = 1: ", tail = "\nthe run ended: normal\n";
  ASSERT_EQ(out.rfind(head, 0), 0u) << out;
  ASSERT_GE(out.size(), head.size() + tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_NEAR(std::stod(out.substr(head.size())), want, 1e-14);
}

TEST_F(Tools, LatexCompilesTheDisplays) {
  const std::string tex = have("pdflatex") ? "pdflatex" : have("lualatex") ? "lualatex" : "";
  if (tex.empty()) GTEST_SKIP() << "neither pdflatex nor lualatex is installed";
  std::string all;
  for (const Case& c : cases()) all += zyptest::run_exports(c.script).tex;
  all += zyptest::run_exports(kStatementSums).tex;
  put("sums.tex", all);
  put("doc.tex", "\\documentclass{article}\n\\usepackage{amsmath}\n\\allowdisplaybreaks\n"
                 "\\begin{document}\n\\input{sums}\n\\end{document}\n");
  auto [ok, out] = shell("cd " + dir_.string() + " && " + tex + " -interaction=nonstopmode -halt-on-error doc.tex");
  EXPECT_TRUE(ok) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
