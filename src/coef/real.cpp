// Coefficients of zypreal: one double per term, zero within a tolerance
// where the store asks for it, and the text form of a coefficient.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "coef/coef.h"
#include "coef/real.h"
#include "driver/driver.h"

namespace zyp {

namespace {

// Mantissa digits and decimal exponent of x != 0 for a mantissa .ddd...
// with `d` digits, nearest decimal.
void decimal(double x, int d, std::string& digits, int& exp10) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(x));
  // buf: D.DDDDe[+-]XX
  digits.clear();
  const char* p = buf;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  exp10 = std::atoi(p + 1) + 1;
}

std::string nonfinite(double x) {
  if (std::isnan(x)) return "NaN";
  return x < 0 ? "-Infinity" : "Infinity";
}

// ".ddd" "D" sign and at least two exponent digits.
std::string dtext(double x, int d) {
  if (!std::isfinite(x)) return nonfinite(x);
  std::string digits;
  int e = 0;
  if (x == 0.0) {
    digits.assign(static_cast<size_t>(d), '0');
  } else {
    decimal(x, d, digits, e);
  }
  char ex[16];
  std::snprintf(ex, sizeof ex, "D%c%02d", e < 0 ? '-' : '+', std::abs(e));
  return std::string(x < 0 ? "-" : "") + "." + digits + ex;
}

}  // namespace

std::string dform(double x, int w, int d) {
  std::string t = dtext(x, d);
  if (static_cast<int>(t.size()) > w) return std::string(static_cast<size_t>(w), '*');
  return std::string(static_cast<size_t>(w) - t.size(), ' ') + t;
}

RText rtext(State& S, int i, char sign) {
  RText r;
  std::memset(r.w, ' ', sizeof r.w);
  r.last = 22;
  double x = S.cf[i].x;
  if (x == 0.0) {
    r.w[9] = '0';
    r.first = r.last = 9;
    return r;
  }
  // A value within noise of a multiple of 1/64 is cleaned in the store.
  const double k = x > 0 ? std::trunc(64.0 * x + 0.5) : std::trunc(64.0 * x - 0.5);
  if (k >= -32768.0 && k <= 32767.0) {
    const double y = k / 64.0;
    if (std::fabs(y - x) / std::max(1.0, std::fabs(x)) < ZEROTOL) S.cf[i].x = y;
  }
  x = S.cf[i].x;
  if (x == 0.0) {  // a value below the tolerance has just been cleaned to 0
    r.w[9] = '0';
    r.first = r.last = 9;
    return r;
  }

  const double ax = std::fabs(x);
  std::string t;
  bool fixed = false;
  if (!std::isfinite(x)) {
    t = nonfinite(x);
  } else if (ax > 9999.9 || ax <= 0.001) {
    t = dtext(x, 13);
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", ax > 1.0 ? 12 : 16, x);
    t = buf;
    // No digit before the point when the integer part is zero.
    if (t.rfind("0.", 0) == 0) t.erase(0, 1);
    else if (t.rfind("-0.", 0) == 0) t.erase(1, 1);
    fixed = true;
  }
  const int len = static_cast<int>(t.size());
  r.first = 22 - len + 1;
  std::memcpy(r.w + r.first, t.data(), t.size());

  if (fixed) {
    while (r.w[r.last] == '0') r.last -= 1;
  } else if (std::isfinite(x)) {
    // Drop the zeros that end the mantissa: the exponent part moves left.
    int dpos = r.first;
    while (r.w[dpos] != 'D') ++dpos;
    int m = dpos - 1;
    while (r.w[m] == '0') --m;
    const int elen = r.last - dpos + 1;
    std::memmove(r.w + m + 1, r.w + dpos, static_cast<size_t>(elen));
    const int end = m + elen;
    for (int j = end + 1; j <= 22; ++j) r.w[j] = ' ';
    r.last = end;
  }
  if (x > 0) {
    r.first -= 1;
    r.w[r.first] = sign;
  }
  return r;
}

// ------------------------------------------------------------ coefficient API

Coef coef_int(long long k) { return Coef{static_cast<double>(k)}; }
Coef coef_zero() { return Coef{0.0}; }
Coef coef_one() { return Coef{1.0}; }

Coef coef_mul(State&, Coef a, Coef b, const char*) { return Coef{a.x * b.x}; }
Coef coef_add(State&, Coef a, Coef b, const char*) { return Coef{a.x + b.x}; }
Coef coef_div(State&, Coef a, Coef b) { return Coef{a.x / b.x}; }
Coef coef_scale(State&, Coef c, Coef f) { return Coef{c.x * f.x}; }
Coef coef_neg(State&, Coef a) { return Coef{-a.x}; }

bool coef_zero_order(Coef a) { return std::fabs(a.x) <= ZEROTOL; }
bool coef_zero_pack(Coef a) { return std::fabs(a.x) < ZEROTOL; }
bool coef_is_zero(Coef a) { return a.x == 0.0; }
bool coef_is_one(Coef a) { return a.x == 1.0; }
bool coef_denominator_ok(Coef) { return true; }
bool coef_is_zero_sum(Coef a) { return a.x == 0.0; }

// Equal within the relative tolerance, or both within it of zero.
bool coef_eq_if(Coef a, Coef b) {
  const double s = std::fabs(a.x) + std::fabs(b.x);
  if (s <= ZEROTOL) return true;
  return std::fabs(a.x - b.x) / s <= ZEROTOL;
}

int coef_cmp(Coef a, Coef b) { return a.x < b.x ? -1 : (a.x > b.x ? 1 : 0); }

Coef coef_recip(State& S, Coef a) {
  if (a.x == 0.0) bomb(S, 3, tag::recip4);
  return Coef{1.0 / a.x};
}

// A real raised to an integer power by repeated squaring; a negative
// power is the reciprocal of the positive one.
Coef coef_powmul(State& S, Coef c, Coef x, int e, const char* zerotag) {
  if (e < 0 && x.x == 0.0) bomb(S, 3, zerotag);
  unsigned m = e < 0 ? 0u - static_cast<unsigned>(e) : static_cast<unsigned>(e);
  double a = x.x, r = (m & 1u) ? a : 1.0;
  while (m >>= 1) {
    a *= a;
    if (m & 1u) r *= a;
  }
  if (e < 0) r = 1.0 / r;
  return Coef{c.x * r};
}

Coef coef_binom_step(State&, Coef c, Coef p, int k) {
  return Coef{c.x * p.x / static_cast<double>(k)};
}

Coef coef_minus_one(State&, Coef p) { return Coef{p.x - 1.0}; }

bool coef_binom_done(Coef p) { return std::fabs(p.x) < ZEROTOL; }

// Nearest integer, halves away from zero; it must be the value itself
// (within the tolerance) and fit 16 bits.
int coef_exponent(State& S, Coef a) {
  const double v = a.x;
  const double r = v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
  if (!(std::fabs(r - v) <= ZEROTOL)) bomb(S, 3, tag::getexp11);
  if (r < -32768.0 || r > 32767.0) bomb(S, 3, tag::getexp13);
  return static_cast<int>(r);
}

// The value plus 0.1 in single precision, truncated toward zero.
// Past 32767 (a raised term capacity) the value is read in double precision,
// which holds every term number exactly.
bool coef_term_number(Coef a, int& k, int limit) {
  const float f = std::trunc(static_cast<float>(a.x) + 0.1f);
  if (f >= 1.0f && f <= 32767.0f) {
    k = static_cast<int>(f);
    return true;
  }
  const double g = std::trunc(a.x + 0.1);
  if (f > 32767.0f && g <= static_cast<double>(limit)) {
    k = static_cast<int>(g);
    return true;
  }
  k = 0;
  return false;
}

void coef_bad_term_line(State& S, Coef a, const char* name, int len) {
  len = std::clamp(len, 0, NAMEL);
  std::string l = "bad term number  " + dform(a.x, 12, 3) + "     ";
  l.append(name, static_cast<size_t>(len));
  wline(S, l);
}

int coef_diff_order(State& S, Coef a) {
  const double t = std::trunc(a.x * 1.000000001);
  if (!(t >= 1.0)) bomb(S, 3, tag::comput15);
  if (t > 32767.0) bomb(S, 3, tag::expo16);
  return static_cast<int>(t);
}

// rtext with a blank sign, right-aligned to end at position 21; a text of
// plus or minus one ("?1.") keeps only its sign.
std::string coef_print_field(State& S, int i) {
  RText r = rtext(S, i, ' ');
  std::string t = r.text();
  if (t.size() == 3 && t[1] == '1' && t[2] == '.') t.resize(1);
  if (t.size() > 21) t.erase(0, t.size() - 21);
  return std::string(21 - t.size(), ' ') + t;
}

std::string coef_stmt_text(State& S, int i) { return rtext(S, i, '+').text(); }

std::string coef_dump_group(const State& S, int i) {
  return fw(i, 9) + ff(S.cf[i].x, 8, 2) + fw(S.itb[i], 6) + fw(S.ite[i], 6);
}

void coef_collect(State&) {}
Coef coef_mul_own(State& S, Coef a, Coef b) { return coef_mul(S, a, b); }
Coef coef_add_own(State& S, Coef acc, Coef c) { return coef_add(S, acc, c); }
size_t coef_pool_size(const State&) { return 0; }
void coef_scratch_holds(State&, int, int, int) {}
bool coef_word(Coef, int64_t& v) {
  v = 0;
  return false;
}
int coef_word_sum_bits() { return 0; }
// Rounding is monotone: |a*b| >= ma*mb gives fl(|a*b|) >= fl(ma*mb), so the
// least magnitudes of the two lists bound every product from below.
bool coef_products_nonzero(const Coef* a, int na, const Coef* b, int nb) {
  auto least = [](const Coef* c, int n) {
    double m = INFINITY;
    for (int i = 0; i < n; ++i) m = std::min(m, std::fabs(c[i].x));
    return m;
  };
  return !(least(a, na) * least(b, nb) < ZEROTOL);
}
Coef coef_from_word_sum(__int128 v) { return Coef{static_cast<double>(v)}; }
CoefWorker::CoefWorker() = default;
CoefWorker::~CoefWorker() = default;

const char* const kDumpHeading = "       i     tm     itb   ite";

// ------------------------------------------------------------ reader

// The digits of a coefficient accumulated in double precision as they are
// read: the integer part by tens, each decimal scaled by its power of 0.1.
struct CoefText::Parts {
  double v = 0.0;
};

CoefText::CoefText(State& S) : S_(S) {
  static_assert(sizeof(Parts) <= sizeof buf_);
  (void)S_;  // nothing of the reading can end a run here
  new (buf_) Parts{};
}
CoefText::~CoefText() { parts().~Parts(); }
CoefText::Parts& CoefText::parts() { return *std::launder(reinterpret_cast<Parts*>(buf_)); }

void CoefText::integer(std::string_view digits) {
  double& v = parts().v;
  for (const char c : digits) v = 10.0 * v + static_cast<double>(c - '0');
}

void CoefText::decimal(std::string_view digits) {
  double& v = parts().v;
  double scale = 0.1;
  for (const char c : digits) {
    v = v + static_cast<double>(c - '0') * scale;
    scale = scale * 0.1;
  }
}

// zypreal writes no fraction: a slash divides by a factor.
void CoefText::denominator(std::string_view) {}

Coef CoefText::done(int s) { return Coef{static_cast<double>(s) * parts().v}; }

}  // namespace zyp
