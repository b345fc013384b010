// TeX: a printed sum as an align* display (amsmath), one line for each
// power of the truncation variable, lowest first, with the order marker
// O(e^{maxe+1}) while maxe is below its default.
#include <algorithm>
#include <numeric>

#include "driver/driver.h"
#include "export/export.h"
#include "export/internal.h"

namespace zyp {

namespace {

constexpr int kDefaultMaxe = 9999;  // State's maxe: no truncation asked for
constexpr int kTermsPerLine = 4;    // terms of one power on one display line

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// A name in math mode: one letter as it is, more in \mathit; trailing
// digits as a subscript (x12: x_{12}); TeX's special characters escaped.
std::string tex_name(const std::string& n) {
  size_t k = n.size();
  while (k > 1 && digit(n[k - 1])) --k;
  const std::string stem = n.substr(0, k), sub = n.substr(k);
  std::string t;
  if (stem.size() == 1 && letter(stem[0])) {
    t = stem;
  } else {
    t = "\\mathit{";
    for (char c : stem) {
      if (std::string_view("#$%&_{}").find(c) != std::string_view::npos) t += '\\';
      if (c == '\\' || c == '~')
        t += c == '\\' ? "\\backslash{}" : "\\sim{}";
      else
        t += c;
    }
    t += "}";
  }
  return sub.empty() ? t : t + "_{" + sub + "}";
}

// The magnitude of a coefficient: n, \tfrac{n}{d}, or zypreal's shortest
// decimal with "\times 10^{k}" for an exponent.
std::string magnitude(const CoefValue& c) {
  if constexpr (cfg::kReal) {
    std::string t = shortest(c.x);
    if (t[0] == '-') t.erase(0, 1);
    if (t == "inf") return "\\infty";
    if (t == "nan") return "\\mathrm{NaN}";
    const size_t e = t.find('e');
    if (e == std::string::npos) return t;
    const int k = std::stoi(t.substr(e + 1));
    return t.substr(0, e) + " \\times 10^{" + std::to_string(k) + "}";
  }
  return c.den.empty() ? c.num : "\\tfrac{" + c.num + "}{" + c.den + "}";
}

std::string power(const std::string& name, int e) {
  return e == 1 ? name : name + "^{" + std::to_string(e) + "}";
}

}  // namespace

void export_tex(State& S, int v) {
  std::vector<int> order(static_cast<size_t>(S.ise[v] - S.isb[v] + 1));
  std::iota(order.begin(), order.end(), S.isb[v]);
  std::stable_sort(order.begin(), order.end(), [&S](int a, int b) {
    return truncation_power(S, a) < truncation_power(S, b);
  });
  const std::string e = tex_name(var_name(S, 2));
  std::string o = "% " + var_name(S, v) + " (print at line " + std::to_string(command_line(S)) + ")\n";
  if (S.nb_cut[v] != 0)
    o += "% note: the series power that made this sum stopped at nb, so it holds fewer\n"
         "% powers of " + var_name(S, 2) + " than maxe = " + std::to_string(S.maxe) + " says\n";
  o += "\\begin{align*}\n" + tex_name(var_name(S, v)) + " &= ";
  int in_line = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const int t = order[i];
    if (i > 0 && (truncation_power(S, t) != truncation_power(S, order[i - 1]) ||
                  in_line == kTermsPerLine)) {
      o += " \\\\\n&\\quad ";
      in_line = 0;
    } else if (i > 0) {
      o += ' ';
    }
    const CoefValue c = coef_value(S, t);
    const std::vector<Factor> f = factors_of(S, t);
    if (c.neg) o += i == 0 ? "-" : "- ";
    else if (i > 0) o += "+ ";
    std::string term;
    if (!c.unit() || f.empty()) term = magnitude(c);
    for (const Factor& g : f) {
      if (!term.empty()) term += ' ';
      term += power(tex_name(var_name(S, g.var)), g.exp);
    }
    o += term;
    ++in_line;
  }
  if (S.maxe < kDefaultMaxe)
    o += " + O(" + (S.maxe + 1 == 1 ? e : power(e, S.maxe + 1)) + ")";
  if (S.nb_cut[v] != 0) o += " \\qquad \\text{(series power cut at nb)}";
  o += "\n\\end{align*}\n";
  put(S.tex_sink, o);
}

}  // namespace zyp
