// Sums read from the State, as structured terms: between commands (a
// session waiting for its next batch) and when a run has ended. Every
// index is checked against the tables before it is used, since a fatal
// report may leave a command's work half done.
#include <cstdio>
#include <cstdlib>

#include "coef/coef.h"
#include "driver/driver.h"
#include "lib/lib.h"

namespace zyp::lib {

namespace {

bool in(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// "n" or "n/d" from the statement text of an exact coefficient ("+",
// "-", "+n.", "-n./d", "+n./d.").
std::string exact_text(State& S, int t) {
  const std::string s = coef_stmt_text(S, t);
  if (s == "+") return "1";
  if (s == "-") return "-1";
  std::string r;
  for (char c : s)
    if (c != '+' && c != '.') r += c;
  return r;
}

double value_of(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return std::strtod(text.c_str(), nullptr);
  return std::strtod(text.substr(0, slash).c_str(), nullptr) /
         std::strtod(text.substr(slash + 1).c_str(), nullptr);
}

// (a template, so that only the build's own branch is compiled)
template <class C>
void set_coefficient(Term& term, State& S, int t, const C& c) {
  if constexpr (cfg::kReal) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", c.x);
    term.coefficient = buf;
    term.value = c.x;
  } else {
    term.coefficient = exact_text(S, t);
    term.value = value_of(term.coefficient);
  }
}

// The sum of v, or none when it has none or its ranges are not sound.
std::optional<Series> sum_of(State& S, int v) {
  const int last_term = std::min(S.nt, S.NTERM + 4);
  const int last_slot = std::min(S.itetop, S.NTOT + 11);
  const int b = S.isb[v], e = S.ise[v];
  if (b == 0 || !in(b, 1, last_term) || !in(e, b, last_term)) return std::nullopt;
  Series s;
  s.name = var_name(S, v);
  if (s.name.empty()) return std::nullopt;
  if (S.nv >= 2) {
    s.truncation_variable = var_name(S, 2);
    s.maxe = S.maxe;
  }
  s.terms.reserve(static_cast<size_t>(e - b + 1));
  for (int t = b; t <= e; ++t) {
    Term term;
    set_coefficient(term, S, t, S.cf[t]);
    const int fb = S.itb[t], fe = S.ite[t];
    if (!in(fb, 1, last_slot) || !in(fe, fb, last_slot)) return std::nullopt;
    for (int k = fb; k <= fe; ++k) {
      if (S.iexp[k] == 0) continue;  // the constant term's marker
      if (!in(S.ivar[k], 1, std::min(S.nv, S.NVAR))) return std::nullopt;
      term.powers.emplace_back(var_name(S, S.ivar[k]), S.iexp[k]);
    }
    s.terms.push_back(std::move(term));
  }
  return s;
}

}  // namespace

std::vector<Series> read_sums(State& S) {
  std::vector<Series> out;
  for (int v = 2; v <= std::min(S.nv, S.NVAR); ++v)
    if (auto s = sum_of(S, v)) out.push_back(std::move(*s));
  return out;
}

std::optional<Series> read_sum(State& S, std::string_view name) {
  for (int v = 2; v <= std::min(S.nv, S.NVAR); ++v)
    if (var_name(S, v) == name) return sum_of(S, v);
  return std::nullopt;
}

}  // namespace zyp::lib
