// Number readers: the value of a digit column, of a run of digit columns,
// of a term-range bound and of an exponent or small signed integer.
#include <string>

#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "read/read.h"

namespace zyp {

int idigit(State& S, int k) {
  if (k < 1 || k > NCOL) bomb(S, 3, tag::scan1);
  char c = S.cline[k];
  return isdigitc(S, c) ? c - S.alpha[cfg::kAlphaDigit0] : -1;
}

// The columns are taken as digits without a second look (callers pass a
// run found by fndnd); the value must stay within 32 bits.
IntVal getint(State& S, int first, int last) {
  IntVal r;
  if (last < first) bomb(S, 3, tag::getint1);
  for (int k = first; k <= last; ++k) {
    r.lv = 10 * r.lv + idigit(S, k);
    if (r.lv > INT32_MAX || r.lv < INT32_MIN) bomb(S, 3, tag::ovflow1);
  }
  r.iv = static_cast<int16_t>(static_cast<uint16_t>(r.lv & 0xffff));
  return r;
}

// zyprat bounds a term range as getint does. zypbig takes any length: a
// value past 17 digits is held as 10^18, above every term count. A column
// that is no digit counts -1, as in getint, so a run of them goes below
// zero; it is held at -10^18, below every bound.
long long getbound(State& S, int first, int last) {
  if constexpr (!cfg::kBig) return getint(S, first, last).lv;
  if (last < first) bomb(S, 3, tag::getint1);
  constexpr long long kHeld = 1000000000000000000LL;
  long long v = 0;
  for (int k = first; k <= last; ++k) {
    const int d = idigit(S, k);
    v = v >= kHeld / 10 ? kHeld : v <= -kHeld / 10 ? -kHeld : 10 * v + d;
  }
  return v;
}

// Digits from column k up to a blank, "*", "/" or the end of the line.
static Expo digits(State& S, int k, int sign) {
  Expo r;
  long long value = 0;
  for (;;) {
    int v = idigit(S, k);
    if (v < 0) bomb_at(S, 3, tag::getexp12, k);
    value = expo16(S, 10 * value + v);
    k += 1;
    if (k > NCOL) {
      r.expo = sign * static_cast<int>(value);
      r.next = -1;
      return r;
    }
    char c = S.cline[k];
    if (c == ' ') {
      r.expo = sign * static_cast<int>(value);
      r.next = fndnb(S, k, NCOL);
      return r;
    }
    if (c == '*' || c == '/') {
      r.next = k;
      if (k == NCOL) bomb(S, 3, tag::getexp9);
      r.expo = sign * static_cast<int>(value);
      return r;
    }
  }
}

// The exponent is the value of the variable named at column k.
static Expo named(State& S, int k) {
  Expo r;
  Name n = numv(S, k, NCOL);
  if (S.isb[n.num] == 0) bomb(S, 3, tag::getexp10);
  r.expo = coef_exponent(S, S.cf[S.isb[n.num]]);
  r.next = n.last >= NCOL - 1 ? -1 : fndnb(S, n.last + 1, NCOL);
  return r;
}

// After a sign at column `at`: the digits that follow it.
static Expo signed_digits(State& S, int at, int sign) {
  if (at + 1 > NCOL) bomb(S, 3, tag::getexp2);
  return digits(S, nxtnb(S, at + 1, NCOL), sign);
}

// After "^" or "**": a name, a signed number or a number at column p.
static Expo after_power(State& S, int p) {
  char c = S.cline[p];
  if (isletter(S, c)) return named(S, p);
  if (c == '-') return signed_digits(S, p, -1);
  if (c == '+') return signed_digits(S, p, 1);
  return digits(S, p, 1);
}

Expo getexp(State& S, int start, bool stopAtName) {
  Expo r;
  r.expo = 1;
  r.next = fndnb(S, start, NCOL);
  if (r.next == -1) return r;
  const int at = r.next;
  const char c = S.cline[at];
  const char c2 = at < NCOL ? S.cline[at + 1] : ' ';
  if (c == '*' && c2 != '*') return r;  // a multiplication sign
  if (c == '*') {                       // "**"
    if (at >= NCOL - 1) bomb(S, 3, tag::getexp6);
    return after_power(S, nxtnb(S, at + 2, NCOL));
  }
  if (c == '/') return r;  // a division sign
  if (isletter(S, c)) {
    if (stopAtName) return r;  // the next factor begins
    return named(S, at);
  }
  if (c == '+' || c == '-') {
    // In a term, "x+3" is x^3; a sign with blanks on both sides ("2 x + 3
    // x^2") is read so as well, but was most likely meant as a sum.
    if (stopAtName && at > start && col(S, at + 1) == ' ') {
      std::string w = "the ";
      w += c;
      w += " between blanks is read as the sign of an exponent of the name before it";
      w += c == '+' ? " (x + 3 is x^3)" : " (x - 3 is x^-3)";
      w += ", not as a sum; write the exponent as x^3 or x";
      w += c;
      w += "3, and each term of a sum on its own line of a def list";
      warn(S, at, tag::expsign, w);
    }
    return signed_digits(S, at, c == '+' ? 1 : -1);
  }
  if (c == '^') return after_power(S, nxtnb(S, at + 1, NCOL));
  return digits(S, at, 1);
}

}  // namespace zyp
