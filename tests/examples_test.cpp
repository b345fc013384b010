// Every worked example in examples/ runs in every program its header names
// ("* programs: ..."), ends normally with a sound store, and prints what its
// header says: the printed coefficients are compared with the closed form,
// exactly in the exact programs and to 1e-11 in zypreal.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "support.h"
#include "text_file.h"

namespace {

namespace fs = std::filesystem;
const fs::path kExamples = ZYP_EXAMPLES_DIR;
constexpr bool kExact = !zyp::cfg::kReal;

// ---- exact fractions for the closed forms

struct Q {
  long long n = 0, d = 1;
};
Q q(long long n, long long d = 1) {
  if (d < 0) n = -n, d = -d;
  const long long g = std::gcd(n, d);
  return g > 1 ? Q{n / g, d / g} : Q{n, d};
}
long long fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }
long long binom(int n, int k) { return fact(n) / (fact(k) * fact(n - k)); }

// ---- printed terms

// A monomial as "name^exp" pieces in printed order, zero exponents left out
// (the constant term is the empty text).
using Terms = std::map<std::string, std::string>;  // monomial -> coefficient text

std::string monomial(const std::vector<std::string>& factors) {
  std::string key;
  for (const auto& f : factors) {
    const size_t p = f.find_first_of("^-");
    const std::string name = f.substr(0, p);
    int e = 1;
    if (p != std::string::npos) e = (f[p] == '-' ? -1 : 1) * std::stoi(f.substr(p + 1));
    if (e == 0) continue;
    if (!key.empty()) key += ' ';
    key += name + (e == 1 ? "" : "^" + std::to_string(e));
  }
  return key;
}

// The terms of the last printout of `name`: the lines after the echo of its
// print command that carry the term numbers 1, 2, 3, ...
Terms printout(const std::string& out, const std::string& name) {
  const auto lines = zyptest::lines_of(out);
  const std::regex echo("^ ?print +" + name + "( .*)?$");
  size_t at = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
    if (std::regex_match(lines[i], echo)) at = i;
  Terms t;
  EXPECT_LT(at, lines.size()) << "no printout of " << name;
  for (size_t i = at + 1, k = 1; i < lines.size(); ++i, ++k) {
    std::istringstream in(lines[i]);
    std::string num, tok;
    std::vector<std::string> words;
    if (!(in >> num) || num != std::to_string(k)) break;
    while (in >> tok) words.push_back(tok);
    std::string coef = "1";
    size_t f = 0;
    if (!words.empty() && !std::isalpha(static_cast<unsigned char>(words[0][0]))) {
      coef = words[0] == "-" ? "-1" : words[0];
      f = 1;
    }
    const std::string key = monomial({words.begin() + f, words.end()});
    EXPECT_EQ(t.count(key), 0u) << name << ": two terms " << key;
    t[key] = coef;
  }
  return t;
}

double real_of(std::string s) {
  for (char& c : s)
    if (c == 'D') c = 'e';
  return std::stod(s);
}

// A printed coefficient equals the fraction: exactly in the exact programs
// (lowest terms, as printed), to 1e-11 relative in zypreal.
void expect_coef(const std::string& text, Q want, const std::string& where) {
  if (kExact) {
    const std::string w = std::to_string(want.n) + (want.d == 1 ? "" : "/" + std::to_string(want.d));
    EXPECT_EQ(text, w) << where;
  } else {
    const double v = static_cast<double>(want.n) / static_cast<double>(want.d);
    EXPECT_NEAR(real_of(text), v, 1e-11 * std::max(1.0, std::fabs(v))) << where << ": " << text;
  }
}

// The printout of `name` holds exactly the non-zero terms of `want`.
void expect_sum(const std::string& out, const std::string& name, const std::map<std::string, Q>& want) {
  const Terms got = printout(out, name);
  for (const auto& [m, c] : want)
    if (c.n != 0) {
      auto it = got.find(m);
      if (it == got.end())
        ADD_FAILURE() << name << ": term " << m << " missing";
      else
        expect_coef(it->second, c, name + ": " + m);
    }
  for (const auto& [m, c] : got)
    if (!want.count(m) || want.at(m).n == 0) ADD_FAILURE() << name << ": unexpected term " << c << " " << m;
}

// ---- the statements of the form command, run as a small program

// Value of one right-hand side: terms of [sign][number[/digits]] followed by
// factors *name[**k] or /name[**k]; blanks carry no meaning.
double eval_rhs(const std::string& text, const std::map<std::string, double>& env) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  size_t i = 0;
  double sum = 0;
  auto name = [&] {
    size_t b = i;
    while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(b, i - b);
  };
  auto digits = [&] {
    size_t b = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(b, i - b);
  };
  while (i < s.size()) {
    double sign = 1;
    if (s[i] == '+' || s[i] == '-') sign = s[i++] == '-' ? -1 : 1;
    double term = 1;
    if (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) {
      size_t b = i;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      if (i < s.size() && s[i] == 'D') {
        i += 2;  // exponent letter and sign
        digits();
      }
      term = real_of(s.substr(b, i - b));
      if (i + 1 < s.size() && s[i] == '/' && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
        ++i;
        term /= std::stod(digits());
      }
    }
    while (i < s.size() && s[i] != '+' && s[i] != '-') {
      bool divide = false;
      if (s[i] == '*' || s[i] == '/') divide = s[i++] == '/';
      const std::string n = name();
      EXPECT_TRUE(env.count(n)) << "unknown name " << n << " in " << s;
      if (n.empty() || !env.count(n)) return NAN;
      int k = 1;
      if (s.compare(i, 2, "**") == 0) {
        i += 2;
        k = std::stoi(digits());
      }
      const double f = std::pow(env.at(n), k);
      term = divide ? term / f : term * f;
    }
    sum += sign * term;
  }
  return sum;
}

// Runs the statements written after the echo of "form <name>" with the
// given values and returns the value they assign to <name>.
double run_statements(const std::string& out, const std::string& name, std::map<std::string, double> env) {
  const auto lines = zyptest::lines_of(out);
  const std::regex echo("^ ?f\\w* +" + name + "( .*)?$");
  size_t i = 0;
  while (i < lines.size() && !std::regex_match(lines[i], echo)) ++i;
  EXPECT_LT(i, lines.size()) << "no statements for " << name;
  std::vector<std::string> stmts;
  for (++i; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.size() < 7 || l.compare(0, 5, "     ") != 0) break;
    EXPECT_LE(l.size(), 72u) << l;
    if (l[5] == '.' && !stmts.empty())
      stmts.back() += l.substr(6);
    else if (l[5] == ' ')
      stmts.push_back(l.substr(6));
    else
      break;
  }
  EXPECT_FALSE(stmts.empty());
  for (const auto& st : stmts) {
    const size_t eq = st.find('=');
    EXPECT_NE(eq, std::string::npos) << st;
    if (eq == std::string::npos) return NAN;
    env[st.substr(0, eq)] = eval_rhs(st.substr(eq + 1), env);
  }
  return env.count(name) ? env.at(name) : NAN;
}

// ---- running an example

// The output of the example in this program; empty (and the test skipped)
// when its header does not name this program.
struct Example {
  bool suits = false;
  std::string out;
};

Example run_example(const std::string& folder) {
  Example ex;
  const std::string script = zyptest::read_file(kExamples / folder / "zypin");
  EXPECT_FALSE(script.empty()) << folder;
  std::smatch m;
  const std::regex programs(R"(\n\* programs:([^\n]*))");
  EXPECT_TRUE(std::regex_search(script, m, programs)) << folder << ": no programs line";
  const std::string me = std::string("zyp") + zyptest::build_name();
  std::istringstream list(m.size() > 1 ? m[1].str() : "");
  for (std::string p; list >> p;) ex.suits |= p == me;
  if (!ex.suits) return ex;
  const zyptest::Checked c = zyptest::run_checked(script);
  EXPECT_EQ(c.result.status, 0) << folder << "\n" << c.result.out;
  EXPECT_TRUE(c.store_faults.empty()) << folder << ": " << c.store_faults.front();
  EXPECT_EQ(c.result.out.find("BOMB"), std::string::npos) << folder;
  ex.out = c.result.out;
  return ex;
}

// The closed form of each example, by folder.
const std::map<std::string, std::function<void(const std::string&)>> kChecks = {
    {"series",
     [](const std::string& out) {
       expect_sum(out, "f", {{"", q(1)}, {"e x", q(1)}, {"e^2 y", q(1)}});
       expect_sum(out, "g", {{"", q(1)}, {"e x", q(1, 2)}, {"e^2 y", q(1, 2)}, {"e^2 x^2", q(-1, 8)}});
       expect_sum(out, "h", {{"", q(1)}, {"e x", q(3, 2)}, {"e^2 y", q(3, 2)}, {"e^2 x^2", q(3, 8)}});
       expect_sum(out, "d", {{"x", q(1)}, {"e y", q(3)}});
     }},
    {"legendre",
     [](const std::string& out) {
       std::map<std::string, Q> want;
       for (int n = 0; n <= 6; ++n)
         for (int k = 0; 2 * k <= n; ++k) {
           const int p = n - 2 * k;
           const std::string m = (n == 0 ? "" : n == 1 ? "e" : "e^" + std::to_string(n)) +
                                 (p == 0 ? "" : p == 1 ? " c" : " c^" + std::to_string(p));
           want[m] = q((k % 2 ? -1 : 1) * fact(2 * n - 2 * k), (1LL << n) * fact(k) * fact(n - k) * fact(p));
         }
       expect_sum(out, "g", want);
     }},
    {"oscillator",
     [](const std::string& out) {
       auto t = [](int k) { return k == 0 ? std::string() : k == 1 ? "t " : "t^" + std::to_string(k) + " "; };
       std::map<std::string, Q> s, qq;
       for (int k = 0; k <= 7; ++k) {
         const Q c = q(((k / 2) % 2 ? -1 : 1), fact(k));
         const std::string var = k % 2 ? "v" : "x";
         s[t(k) + var] = c;
         qq[t(k + 1) + var] = c;
       }
       expect_sum(out, "s", s);
       expect_sum(out, "q", qq);
       expect_sum(out, "en", {{"x^2", q(1)}, {"v^2", q(1)}});
     }},
    {"root",
     [](const std::string& out) {
       std::map<std::string, Q> want;
       for (int n = 0; n <= 7; ++n)
         want[n == 0 ? "" : n == 1 ? "e" : "e^" + std::to_string(n)] = q(fact(2 * n) / (fact(n) * fact(n + 1)));
       expect_sum(out, "x", want);
     }},
    {"export",
     [](const std::string& out) {
       // C(1/2, k) e^k x^k, k = 0..6 (the JSON export of the same run is
       // read by the example's read.py in export_test.cpp).
       std::map<std::string, Q> want;
       Q c = q(1);
       for (int k = 0; k <= 6; ++k) {
         const std::string p = std::to_string(k);
         want[k == 0 ? "" : k == 1 ? "e x" : "e^" + p + " x^" + p] = c;
         c = q(c.n * (1 - 2 * k), c.d * 2 * (k + 1));
       }
       expect_sum(out, "g", want);
     }},
    {"energy",
     [](const std::string& out) {
       std::map<std::string, Q> want;
       for (int k = 1; k <= 5; ++k)
         want["v^" + std::to_string(2 * k) + (k == 1 ? "" : " c^" + std::to_string(2 - 2 * k)) + " m"] =
             q(binom(2 * k, k), 1LL << (2 * k));
       expect_sum(out, "t", want);
       const double v = 0.3, c = 1.7, m = 2.5;
       double closed = 0;
       for (int k = 1; k <= 5; ++k)
         closed += static_cast<double>(binom(2 * k, k)) / std::pow(4.0, k) * m * std::pow(v, 2 * k) *
                   std::pow(c, 2 - 2 * k);
       EXPECT_NEAR(run_statements(out, "t", {{"v", v}, {"c", c}, {"m", m}}), closed, 1e-14);
     }},
};

TEST(Examples, EveryFolderHasItsCheck) {
  std::set<std::string> folders;
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.is_directory()) folders.insert(e.path().filename().string());
  for (const auto& f : folders) EXPECT_TRUE(kChecks.count(f)) << "examples/" << f << " has no check";
  for (const auto& [f, check] : kChecks) EXPECT_TRUE(folders.count(f)) << "no folder examples/" << f;
}

TEST(Examples, EachPrintsItsClosedForm) {
  for (const auto& [folder, check] : kChecks) {
    SCOPED_TRACE("examples/" + folder);
    const Example ex = run_example(folder);
    if (ex.suits) check(ex.out);
  }
}

}  // namespace
