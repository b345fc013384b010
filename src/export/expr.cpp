// Expressions: a printed sum as one line "name = expression;" that gp reads
// as it stands and SymPy's parse_expr reads after the "=" (with the
// convert_xor transformation): "^" for powers, "*" between factors, exact
// fractions, zypreal's doubles with 17 significant digits. A note is a gp
// comment line ("\\") before the sum; a sum with a coefficient n/0 is
// written as a comment, as gp cannot read it.
#include "driver/driver.h"
#include "export/export.h"
#include "export/internal.h"

namespace zyp {

namespace {

std::string magnitude(const CoefValue& c) {
  if constexpr (cfg::kReal) {
    std::string t = digits17(c.x);
    if (t[0] == '-') t.erase(0, 1);
    return t;
  }
  return c.den.empty() ? c.num : c.num + "/" + c.den;
}

}  // namespace

void export_expr(State& S, int v) {
  Names names(S, NameTarget::expr);
  std::string o;
  if (S.nb_cut[v] != 0)
    o += "\\\\ " + names(v) + ": the series power that made this sum stopped at nb; it holds fewer powers of " +
         names(2) + " than maxe = " + std::to_string(S.maxe) + " says\n";
  // A coefficient with the denominator 0 (the store can hold one) has no
  // value: the line is written as a comment.
  bool valueless = false;
  for (int t = S.isb[v]; t <= S.ise[v] && !cfg::kReal; ++t)
    valueless = valueless || coef_value(S, t).den == "0";
  if (valueless) o += "\\\\ " + names(v) + ": a coefficient has the denominator 0 and no value: ";
  o += names(v) + " = ";
  for (int t = S.isb[v]; t <= S.ise[v]; ++t) {
    const CoefValue c = coef_value(S, t);
    const std::vector<Factor> f = factors_of(S, t);
    if (t != S.isb[v]) o += c.neg ? " - " : " + ";
    else if (c.neg) o += "-";
    std::string term;
    if (!c.unit() || f.empty()) term = magnitude(c);
    for (const Factor& g : f) {
      if (!term.empty()) term += '*';
      term += names(g.var);
      if (g.exp < 0) term += "^(" + std::to_string(g.exp) + ")";
      else if (g.exp != 1) term += "^" + std::to_string(g.exp);
    }
    o += term;
  }
  o += ";\n";
  put(S.expr_sink, o);
}

void export_print(State& S, int v) {
  if (S.json_sink) export_json(S, v);
  if (S.isb[v] == 0) return;
  if (S.tex_sink) export_tex(S, v);
  if (S.expr_sink) export_expr(S, v);
}

}  // namespace zyp
