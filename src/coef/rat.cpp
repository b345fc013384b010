// Coefficients of zyprat: exact fractions n/d of 32-bit integers.
//
// Every product and sum is formed in 128 bits and reduced there, so the
// result is exact whenever its lowest terms fit 32 bits; otherwise the run
// ends with a fatal report instead of carrying a wrapped value.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "coef/coef.h"
#include "coef/rational.h"
#include "driver/driver.h"

namespace zyp {

namespace {

using wide = __int128;

wide wabs(wide x) { return x < 0 ? -x : x; }

bool fits32(wide x) { return x >= INT32_MIN && x <= INT32_MAX; }

// Euclid by remainders with an early exit at a remainder of 1; x, y > 0.
template <typename T>
T euclid(T x, T y) {
  if (x >= y) {
    x %= y;
    if (x == 0) return y;
  }
  for (;;) {
    if (x == 1) return 1;
    y %= x;
    if (y == 0) return x;
    if (y == 1) return 1;
    x %= y;
    if (x == 0) return y;
  }
}

// Normal form of n/d, then the 32-bit check.
Coef reduce(State& S, wide n, wide d, const char* oftag) {
  if (d <= 0) bomb(S, 3, tag::gcdout1);
  if (n == 0) return Coef{0, 1};
  if (n != 1 && n != -1 && d != 1) {
    wide g = euclid(wabs(n), d);
    if (g != 1) {
      n /= g;
      d /= g;
    }
  }
  if (!fits32(n) || !fits32(d)) bomb(S, 3, oftag);
  return Coef{static_cast<int32_t>(n), static_cast<int32_t>(d)};
}

int32_t narrow(State& S, wide x, const char* oftag) {
  if (!fits32(x)) bomb(S, 3, oftag);
  return static_cast<int32_t>(x);
}

}  // namespace

// ------------------------------------------------------------ the four routines

int32_t igcd(int32_t a, int32_t b) {
  int64_t x = a < 0 ? -static_cast<int64_t>(a) : a;
  int64_t y = b;
  if (x == 0) return b;   // outside the contract: gcd(0, b) = b
  if (y <= 0) return 1;   // outside the contract: no common divisor taken
  return static_cast<int32_t>(euclid<int64_t>(x, y));
}

void gcdout(State& S, int32_t& n, int32_t& d) {
  Coef c = reduce(S, n, d, tag::ovflow1);
  n = c.n;
  d = c.d;
}

void radd(State& S, const int32_t& an, const int32_t& ad, const int32_t& bn,
          const int32_t& bd, int32_t& rn, int32_t& rd, const char* oftag) {
  const wide a = an, b = ad, c = bn, e = bd;
  Coef r = reduce(S, a * e + c * b, b * e, oftag);
  rn = r.n;
  rd = r.d;
}

void rmult(State& S, const int32_t& an, const int32_t& ad, const int32_t& bn,
           const int32_t& bd, int32_t& rn, int32_t& rd, const char* oftag) {
  const wide a = an, b = ad, c = bn, e = bd;
  Coef r = reduce(S, a * c, b * e, oftag);
  rn = r.n;
  rd = r.d;
}

// ------------------------------------------------------------ coefficient API

Coef coef_int(long long k) { return Coef{static_cast<int32_t>(k), 1}; }
Coef coef_zero() { return Coef{0, 1}; }
Coef coef_one() { return Coef{1, 1}; }

Coef coef_mul(State& S, Coef a, Coef b, const char* oftag) {
  Coef r;
  rmult(S, a.n, a.d, b.n, b.d, r.n, r.d, oftag);
  return r;
}

Coef coef_add(State& S, Coef a, Coef b, const char* oftag) {
  Coef r;
  radd(S, a.n, a.d, b.n, b.d, r.n, r.d, oftag);
  return r;
}

// a times sign(bn)*bd / |bn|; a zero divisor reaches the reduction with a
// zero denominator and ends the run there ("gcdout1 ").
Coef coef_div(State& S, Coef a, Coef b) {
  const wide sn = b.n < 0 ? -wide{b.d} : wide{b.d};
  return reduce(S, wide{a.n} * sn, wide{a.d} * wabs(b.n), tag::ovflow1);
}

// Multiplying by +-1/1 only flips the numerator; the denominator is kept
// as it is (a normal form stays normal, an unreduced one stays unreduced).
Coef coef_scale(State& S, Coef c, Coef f) {
  if (f.d == 1 && (f.n == 1 || f.n == -1))
    return Coef{narrow(S, wide{c.n} * f.n, tag::ovflow1), c.d};
  return coef_mul(S, c, f);
}

Coef coef_neg(State& S, Coef a) {
  return Coef{narrow(S, -wide{a.n}, tag::ovflow1), a.d};
}

bool coef_zero_order(Coef a) { return a.n == 0; }
bool coef_zero_pack(Coef a) { return a.n == 0; }
bool coef_is_zero(Coef a) { return a.n == 0; }
bool coef_is_one(Coef a) { return a.n == 1 && a.d == 1; }
// A fraction is stored as read, so a denominator of 0 typed in a script
// stays until the coefficient is next reduced ("gcdout1 "); nothing else
// can produce one that is not positive.
bool coef_denominator_ok(Coef a) { return a.d >= 0; }
bool coef_is_zero_sum(Coef a) { return a.n == 0 && a.d == 1; }
bool coef_eq_if(Coef a, Coef b) { return a.n == b.n && a.d == b.d; }

int coef_cmp(Coef a, Coef b) {
  const int64_t x = int64_t{a.n} * b.d, y = int64_t{a.d} * b.n;
  return x < y ? -1 : (x > y ? 1 : 0);
}

// New numerator d or -d by the sign of n, new denominator |n|; no reduction.
Coef coef_recip(State& S, Coef a) {
  if (a.n == 0) bomb(S, 3, tag::recip4);
  const wide n = a.n > 0 ? wide{a.d} : -wide{a.d};
  return Coef{narrow(S, n, tag::ovflow1), narrow(S, wabs(a.n), tag::ovflow1)};
}

// c * (xn/xd)^e, exactly: the power is taken one factor at a time, each
// step reduced. Reduced numerator and denominator of c*x^k are log-convex in
// k, so no step exceeds the larger of c and the final result: the first step
// that leaves 32 bits proves that the result does not fit either.
Coef coef_powmul(State& S, Coef c, Coef x, int e, const char* zerotag) {
  if (e < 0 && x.n == 0) bomb(S, 3, zerotag);
  if (e == 0) return coef_mul(S, c, coef_one());
  if (x.d <= 0) bomb(S, 3, tag::gcdout1);
  wide p = x.n, q = x.d;
  if (e < 0) {
    std::swap(p, q);
    if (q < 0) {
      p = -p;
      q = -q;
    }
  }
  Coef base = reduce(S, p, q, tag::ovflow1);
  Coef r = coef_mul(S, c, coef_one());
  if (r.n == 0) return r;
  const long long m = e < 0 ? -static_cast<long long>(e) : e;
  if (base.d == 1 && (base.n == 1 || base.n == -1)) {
    if (base.n == -1 && (m & 1)) r.n = narrow(S, -wide{r.n}, tag::ovflow1);
    return r;
  }
  for (long long k = 0; k < m; ++k) r = coef_mul(S, r, base);
  return r;
}

Coef coef_binom_step(State& S, Coef c, Coef p, int k) {
  return reduce(S, wide{c.n} * p.n, wide{c.d} * (wide{p.d} * k), tag::ovflow1);
}

Coef coef_minus_one(State& S, Coef p) {
  return Coef{narrow(S, wide{p.n} - p.d, tag::ovflow1), p.d};
}

bool coef_binom_done(Coef p) { return p.n == 0; }

int coef_exponent(State& S, Coef a) {
  if (a.d != 1) bomb(S, 3, tag::getexp11);
  if (a.n < -32768 || a.n > 32767) bomb(S, 3, tag::getexp13);
  return a.n;
}

// A term number is a positive whole number up to the limit.
bool coef_term_number(Coef a, int& k, int limit) {
  k = a.n;
  return a.n > 0 && a.n <= limit && a.d == 1;
}

void coef_bad_term_line(State& S, Coef a, const char* name, int len) {
  len = std::clamp(len, 0, NAMEL);
  std::string l = " bad term number  " + fi(a.n, 12) + fi(a.d, 12) + "     ";
  l.append(name, static_cast<size_t>(len));
  wline(S, l);
}

int coef_diff_order(State& S, Coef a) {
  if (a.d != 1) bomb(S, 3, tag::comput15);
  int n = expo16(S, a.n);
  if (n < 1) bomb(S, 3, tag::comput16);
  return n;
}

// Positions 1..23: the numerator in 11 columns, "/" and the denominator's
// digits after it, the whole shifted right by min(23 - L, 8).
std::string coef_print_field(State& S, int i) {
  const Coef c = S.cf[i];
  std::string f = fi(c.n, 11);
  if (c.d != 1) {
    std::string den = std::to_string(c.d);
    if (12 + static_cast<int>(den.size()) >= 23) bomb(S, 3, tag::print3d);
    f += "/" + den;
  }
  const int L = static_cast<int>(f.size());
  const int s = std::min(23 - L, 8);
  std::string r(static_cast<size_t>(s), ' ');
  r += f;
  r.resize(23, ' ');
  return r;
}

std::string coef_stmt_text(State& S, int i) {
  const Coef c = S.cf[i];
  if (c.d == 1 && c.n == 1) return "+";
  if (c.d == 1 && c.n == -1) return "-";
  std::string t = c.n >= 0 ? "+" : "";
  t += std::to_string(c.n) + ".";
  if (c.d != 1) t += "/" + std::to_string(c.d);
  return t;
}

std::string coef_dump_group(const State& S, int i) {
  return fw(i, 8) + fi(S.cf[i].n, 5) + fi(S.cf[i].d, 5) + fw(S.itb[i], 5) +
         fw(S.ite[i], 5);
}

void coef_collect(State&) {}
Coef coef_mul_own(State& S, Coef a, Coef b) { return coef_mul(S, a, b); }
Coef coef_add_own(State& S, Coef acc, Coef c) { return coef_add(S, acc, c); }
size_t coef_pool_size(const State&) { return 0; }
void coef_scratch_holds(State&, int, int, int) {}
bool coef_word(Coef a, int64_t& v) {
  v = a.n;
  return a.d == 1;
}
int coef_word_sum_bits() { return 31; }
// A product of nonzero values is not zero.
bool coef_products_nonzero(const Coef* a, int na, const Coef* b, int nb) {
  return coef_none_zero(a, na) && coef_none_zero(b, nb);
}
Coef coef_from_word_sum(__int128 v) { return Coef{static_cast<int32_t>(v), 1}; }
CoefWorker::CoefWorker() = default;
CoefWorker::~CoefWorker() = default;

const char* const kDumpHeading = "        i  itn  itd  itb  ite";

// ------------------------------------------------------------ reader

// The parts of a coefficient in 32 bits: a fraction as written (6/4 stays
// 6/4), a decimal of at most 7 digits after the point reduced.
struct CoefText::Parts {
  wide n = 1, d = 1;
};

namespace {

// Value of a run of digits; it must stay within 32 bits.
wide digits_value(State& S, std::string_view digits) {
  wide v = 0;
  for (const char c : digits) {
    v = 10 * v + (c - '0');
    if (v > INT32_MAX || v < INT32_MIN) bomb(S, 3, tag::ovflow1);
  }
  return v;
}

}  // namespace

CoefText::CoefText(State& S) : S_(S) {
  static_assert(sizeof(Parts) <= sizeof buf_);
  new (buf_) Parts{};
}
CoefText::~CoefText() { parts().~Parts(); }
CoefText::Parts& CoefText::parts() { return *std::launder(reinterpret_cast<Parts*>(buf_)); }

void CoefText::integer(std::string_view digits) { parts().n = digits_value(S_, digits); }

void CoefText::decimal(std::string_view digits) {
  Parts& p = parts();
  const int m = static_cast<int>(digits.size());
  if (m > 7) bomb(S_, 3, tag::coef3);
  const wide g = digits_value(S_, digits);
  wide ten = 1;
  for (int j = 0; j < m; ++j) ten *= 10;
  const Coef r = reduce(S_, p.n * ten + g, ten, tag::ovflow1);
  p.n = r.n;
  p.d = r.d;
}

void CoefText::denominator(std::string_view digits) { parts().d = digits_value(S_, digits); }

Coef CoefText::done(int s) {
  const Parts& p = parts();
  return Coef{static_cast<int32_t>(s * p.n), static_cast<int32_t>(p.d)};
}

}  // namespace zyp
