// The form command's statements in double precision: free-form Fortran
// ("g = 1.D0 &" with "&" continuation) or C99 ("g = 1.0 ... ;"). One term a
// line as in the fixed form; a term too long for a line goes on between its
// factors. A fraction whose parts a double holds exactly is written as
// their quotient (1.D0/3.D0, 1.0/3.0), which the compiler rounds correctly;
// any other coefficient as the double nearest to it, in the shortest digits
// that read back as that double.
#include <cmath>

#include "driver/driver.h"
#include "export/export.h"
#include "export/internal.h"

namespace zyp {

namespace {

constexpr size_t kWidth = 80;          // a line is broken between factors beyond it
constexpr int kTermsPerStatement = 100;
constexpr int kLinesPerStatement = 200;  // Fortran allows 255 continuation lines
constexpr const char* kIndent = "    ";
constexpr const char* kFactorIndent = "        ";

// Digits that a double holds exactly: at most 2^53.
bool exact_in_double(const std::string& digits) {
  static const std::string k2p53 = "9007199254740992";
  return digits.size() < k2p53.size() || (digits.size() == k2p53.size() && digits <= k2p53);
}

// A non-negative double as a constant of the form.
std::string constant(double x, StmtForm form) {
  const bool f90 = form == StmtForm::f90;
  if (std::isnan(x)) return f90 ? "ieee_value(1.D0, ieee_quiet_nan)" : "NAN";
  if (std::isinf(x)) return f90 ? "ieee_value(1.D0, ieee_positive_inf)" : "INFINITY";
  std::string t = shortest(x);
  const size_t e = t.find('e');
  std::string mant = t.substr(0, e), expo = e == std::string::npos ? "" : t.substr(e + 1);
  if (mant.find('.') == std::string::npos) mant += f90 ? "." : ".0";
  if (!f90) return expo.empty() ? mant : mant + "e" + expo;
  return mant + "D" + (expo.empty() ? "0" : expo);
}

// The magnitude of a coefficient as a constant expression of the form.
std::string magnitude(const CoefValue& c, StmtForm form) {
  if constexpr (cfg::kReal) return constant(std::fabs(c.x), form);
  if (c.den == "0") return constant(c.num == "0" ? NAN : HUGE_VAL, form);  // n/0 in the store
  const char* point = form == StmtForm::f90 ? ".D0" : ".0";
  if (exact_in_double(c.num) && (c.den.empty() || exact_in_double(c.den)))
    return c.num + point + (c.den.empty() ? "" : "/" + c.den + point);
  return constant(fraction_double(c.num, c.den.empty() ? "1" : c.den), form);
}

// One factor with its operator ("*" or "/"; none for the first factor of
// a term written without a coefficient).
std::string factor(const std::string& name, int e, bool first, StmtForm form) {
  const int a = e < 0 ? -e : e;
  std::string t = first ? "" : e < 0 ? "/" : "*";
  if (a == 1) return t + name;
  if (form == StmtForm::f90) return t + name + "**" + std::to_string(a);
  return t + "pow(" + name + ", " + std::to_string(a) + ")";
}

}  // namespace

void export_statements(State& S, int v) {
  if (S.np == 0 || S.isb[v] == 0) return;
  const StmtForm form = S.stmt_form;
  const bool f90 = form == StmtForm::f90;
  Names names(S, f90 ? NameTarget::fortran : NameTarget::c);
  const std::string& lhs = names(v);
  const std::string cont = f90 ? " &" : "";
  std::string line;       // the line being composed
  int lines = 0, terms = 0;
  auto end_line = [&](bool more) {
    wline(S, line + (more ? cont : ""));
    ++lines;
  };
  line = lhs + " = ";
  for (int t = S.isb[v]; t <= S.ise[v]; ++t) {
    if (t != S.isb[v]) {
      if (terms >= kTermsPerStatement || lines >= kLinesPerStatement) {
        // A new statement takes the sum so far: g = g + ...
        if (!f90) line += ";";
        end_line(false);
        line = lhs + " = " + lhs;
        lines = terms = 0;
      }
      end_line(true);
      line = kIndent;
    }
    const CoefValue c = coef_value(S, t);
    const std::vector<Factor> f = factors_of(S, t);
    if (t != S.isb[v]) line += c.neg ? "- " : "+ ";
    else if (c.neg) line += "-";
    // A coefficient of one is left out before a factor that multiplies.
    const bool bare = c.unit() && !f.empty() && f[0].exp > 0;
    if (!bare) line += magnitude(c, form);
    for (size_t k = 0; k < f.size(); ++k) {
      const std::string piece = factor(names(f[k].var), f[k].exp, bare && k == 0, form);
      if (line.size() + piece.size() + cont.size() > kWidth &&
          line.size() > std::string_view(kFactorIndent).size()) {
        end_line(true);
        line = kFactorIndent;
      }
      line += piece;
    }
    ++terms;
  }
  line += f90 ? "" : ";";
  end_line(false);
}

}  // namespace zyp
