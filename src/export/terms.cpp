// The pieces every export is made of: a term's factors and coefficient,
// number texts, names as each target writes them, and the nearest double
// of an exact fraction of any size.
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "coef/coef.h"
#include "driver/driver.h"
#include "export/export.h"
#include "export/internal.h"

namespace zyp {

// ------------------------------------------------------------ terms

std::vector<Factor> factors_of(const State& S, int t) {
  std::vector<Factor> f;
  for (int k = S.itb[t]; k <= S.ite[t]; ++k) {
    const int v = S.ivar[k];
    auto same = std::find_if(f.begin(), f.end(), [v](const Factor& g) { return g.var == v; });
    if (same != f.end())
      same->exp += S.iexp[k];
    else
      f.push_back({v, S.iexp[k]});
  }
  std::erase_if(f, [](const Factor& g) { return g.exp == 0; });
  return f;
}

int truncation_power(const State& S, int t) {
  int e = 0;
  for (int k = S.itb[t]; k <= S.ite[t]; ++k)
    if (S.ivar[k] == 2) e += S.iexp[k];
  return e;
}

namespace {

// The value of a zypreal coefficient (0 in the exact programs, which have
// no such member).
template <class C>
double real_of(const C& c) {
  if constexpr (requires { c.x; })
    return c.x;
  else
    return 0.0;
}

}  // namespace

bool CoefValue::unit() const {
  if constexpr (cfg::kReal) return x == 1.0 || x == -1.0;
  return num == "1" && den.empty();
}

// The statement text of the coefficient is the one exact text every
// program offers: "+n.", "-n./d", "+n./d." (zypbig), or a bare sign for
// plus or minus one. zypreal's text snaps the value in the store; the
// value is kept and the store put back as it was.
CoefValue coef_value(State& S, int t) {
  CoefValue c;
  const Coef saved = S.cf[t];
  const std::string s = coef_stmt_text(S, t);
  if constexpr (cfg::kReal) {
    c.x = real_of(S.cf[t]);
    c.neg = std::signbit(c.x);
    S.cf[t] = saved;
    return c;
  }
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) c.neg = s[i++] == '-';
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') c.num += s[i++];
  if (c.num.empty()) c.num = "1";
  if (i < s.size() && s[i] == '.') ++i;
  if (i < s.size() && s[i] == '/') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') c.den += s[i++];
  }
  if (c.num == "0") c.neg = false;
  return c;
}

// ------------------------------------------------------------ numbers

std::string shortest(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  std::array<char, 64> b;
  const auto r = std::to_chars(b.data(), b.data() + b.size(), x);
  return std::string(b.data(), r.ptr);
}

std::string digits17(double x) {
  if (!std::isfinite(x)) return shortest(x);
  char b[64];
  std::snprintf(b, sizeof b, "%.17g", x);
  std::string s = b;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// ------------------------------------------------------------ the run

int command_line(const State& S) { return S.batch_first + S.line - 1; }

void put(const OutputSink& sink, std::string_view text) {
  if (!sink(text)) throw OutputLost{};
}

// ------------------------------------------------------------ names

namespace {

bool plain(std::string_view n) {
  return !n.empty() && std::all_of(n.begin(), n.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// Names the expression readers take for something else: constants and
// functions of SymPy and gp, words of Python and of gp's language.
constexpr const char* kExprReserved[] = {
    "E", "I", "N", "S", "O", "Q", "pi", "oo", "zoo", "nan", "Pi", "Euler", "Catalan",
    "exp", "log", "ln", "sqrt", "sin", "cos", "tan", "cot", "sec", "csc", "asin",
    "acos", "atan", "sinh", "cosh", "tanh", "gamma", "beta", "zeta", "erf", "abs",
    "sign", "re", "im", "arg", "floor", "ceiling", "binomial", "factorial", "diff",
    "sum", "prod", "max", "min", "subst", "deriv", "Integer", "Rational", "Float",
    "Symbol", "Function", "Mod", "Vec", "Pol", "Ser", "Set", "Str", "Col", "Mat",
    "if", "for", "while", "until", "break", "next", "return", "local", "my",
    "print", "quit", "default", "and", "or", "not", "is", "in", "lambda", "None",
    "True", "False", "def", "class", "import", "from", "as", "with", "del",
    "global", "nonlocal", "pass", "raise", "try", "except", "finally", "yield",
    "assert", "elif", "else", "continue", "await", "async"};
// C's keywords (up to C23) and the names the C statements use themselves.
constexpr const char* kCReserved[] = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double",
    "else", "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long",
    "register", "restrict", "return", "short", "signed", "sizeof", "static",
    "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while",
    "bool", "true", "false", "nullptr", "alignas", "alignof", "constexpr",
    "typeof", "pow", "INFINITY", "NAN", "y0", "y1", "yn", "j0", "j1", "jn"};

template <size_t N>
bool listed(const char* const (&list)[N], std::string_view n) {
  return std::any_of(std::begin(list), std::end(list), [n](const char* r) { return n == r; });
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return low(x) == low(y); });
}

}  // namespace

std::string target_name(const State& S, int v, NameTarget target) {
  const std::string n = var_name(S, v);
  bool keep = plain(n);
  if (keep && target == NameTarget::expr) keep = !listed(kExprReserved, n);
  if (keep && target == NameTarget::c) keep = !listed(kCReserved, n);
  if (keep && target == NameTarget::fortran)
    for (int w = 2; w < v && keep; ++w) keep = !same_ignoring_case(n, var_name(S, w));
  if (keep) return n;
  std::string r = n;
  for (char& c : r)
    if (!plain(std::string_view(&c, 1))) c = '_';
  return r + "_" + std::to_string(v);
}

std::string Names::operator()(int v) {
  if (made_.size() <= static_cast<size_t>(v)) made_.resize(static_cast<size_t>(v) + 1);
  std::string& n = made_[static_cast<size_t>(v)];
  if (n.empty()) n = target_name(S_, v, t_);
  return n;
}

// ------------------------------------------------------------ fractions

namespace {

// A natural number in 32-bit limbs, least significant first, no leading
// zero limbs.
using Nat = std::vector<uint32_t>;

void trim(Nat& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

Nat from_decimal(std::string_view digits) {
  Nat a;
  for (char ch : digits) {
    uint64_t carry = static_cast<uint64_t>(ch - '0');
    for (uint32_t& limb : a) {
      const uint64_t t = uint64_t{limb} * 10 + carry;
      limb = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) a.push_back(static_cast<uint32_t>(carry));
  }
  trim(a);
  return a;
}

int64_t bit_length(const Nat& a) {
  if (a.empty()) return 0;
  return static_cast<int64_t>(a.size() - 1) * 32 + (32 - std::countl_zero(a.back()));
}

Nat shifted(const Nat& a, int64_t k) {
  if (a.empty()) return a;
  Nat r(static_cast<size_t>(k / 32), 0);
  const int b = static_cast<int>(k % 32);
  uint32_t carry = 0;
  for (uint32_t limb : a) {
    r.push_back(b == 0 ? limb : (limb << b) | carry);
    carry = b == 0 ? 0 : limb >> (32 - b);
  }
  if (carry != 0) r.push_back(carry);
  return r;
}

int compare(const Nat& a, const Nat& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

void subtract(Nat& a, const Nat& b) {  // a >= b
  int64_t borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    int64_t t = int64_t{a[i]} - borrow - (i < b.size() ? int64_t{b[i]} : 0);
    borrow = t < 0 ? 1 : 0;
    a[i] = static_cast<uint32_t>(t + (borrow << 32));
  }
  trim(a);
}

}  // namespace

// q = floor(num * 2^s / den) is taken with 56 or 57 bits, which is more
// than the 53 of a double and a rounding bit; the remainder tells whether
// anything lies below them.
double fraction_double(std::string_view num, std::string_view den) {
  const Nat n = from_decimal(num), d = from_decimal(den);
  if (n.empty()) return 0.0;
  if (d.empty()) return HUGE_VAL;
  const int64_t s = 56 - (bit_length(n) - bit_length(d));
  Nat rem = s >= 0 ? shifted(n, s) : n;
  const Nat div = s >= 0 ? d : shifted(d, -s);
  uint64_t q = 0;
  for (int bit = 56; bit >= 0; --bit) {
    const Nat t = shifted(div, bit);
    if (compare(rem, t) >= 0) {
      subtract(rem, t);
      q |= uint64_t{1} << bit;
    }
  }
  const bool sticky = !rem.empty();
  const int qb = 64 - std::countl_zero(q);
  // Bits the result can hold: 53, fewer below the normal range.
  const int64_t lead = qb - 1 - s;
  const int64_t bits = lead >= -1022 ? 53 : 53 - (-1022 - lead);
  if (bits <= 0) {
    // Below half the smallest subnormal, or at most it: 0 or that value.
    const bool up = bits == 0 && (q > (uint64_t{1} << (qb - 1)) || sticky);
    return up ? std::ldexp(1.0, -1074) : 0.0;
  }
  const int shift = qb - static_cast<int>(bits);
  uint64_t m = q >> shift;
  const uint64_t low = q & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (low > half || (low == half && (sticky || (m & 1) != 0))) ++m;
  return std::ldexp(static_cast<double>(m), static_cast<int>(shift - s));
}

}  // namespace zyp
