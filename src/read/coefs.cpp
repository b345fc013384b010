// The coefficient reader: finds the parts of a written coefficient in the
// command line and hands their digits to the build's arithmetic (CoefText)
// in the order they are read.
#include <algorithm>
#include <string>
#include <string_view>

#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "read/read.h"

namespace zyp {

namespace {

// The digit columns first..last as text ("getint1" when the run is empty,
// which is where it ran to the end of the line).
std::string_view digits(State& S, int first, int last) {
  if (last < first) bomb(S, 3, tag::getint1);
  return {S.cline + first, static_cast<size_t>(last - first + 1)};
}

// The rational programs: [sign] [integer [. digits | / integer]] with
// blanks allowed after the sign and around the slash.
int rational_coef(State& S, int start, Coef& c) {
  int s = 1;
  int next = -1;
  c = coef_int(1);

  int p = fndnb(S, start, NCOL);
  if (p == -1) return -1;
  int q = p;
  if (col(S, p) == '-' || col(S, p) == '+') {
    if (col(S, p) == '-') s = -1;
    q = fndnb(S, p + 1, NCOL);
    if (q == -1) {
      c = coef_int(s);
      return -1;
    }
  }
  next = q;
  if (!isdigitc(S, col(S, q))) {
    c = coef_int(s);
    return next;
  }
  CoefText v(S);
  int e = fndnd(S, q, NCOL);
  v.integer(digits(S, q, e - 1));

  int z = 0;  // column after the number, when it ends in a known way
  int a = e;
  if (col(S, e) == '.') {
    if (e + 1 <= NCOL && isdigitc(S, col(S, e + 1))) {
      int f = fndnd(S, e + 1, NCOL);
      v.decimal(digits(S, e + 1, f - 1));
      z = f;
    } else {
      a = e + 1;
    }
  }
  if (z == 0) {
    bool slash = false;
    if (a > NCOL) {
      next = -1;
    } else if (col(S, a) == '/') {
      slash = true;
    } else if (col(S, a) == ' ') {
      a = fndnb(S, a, NCOL);
      if (a == -1) next = -1;
      else if (col(S, a) == '/') slash = true;
      else next = a;
    } else {
      next = a;
    }
    if (slash) {
      int b = nxtnb(S, a + 1, NCOL);
      if (!isdigitc(S, col(S, b))) {
        next = a;
      } else {
        int f = fndnd(S, b, NCOL);
        v.denominator(digits(S, b, f - 1));
        z = f;
      }
    }
  }
  if (z != 0) {
    if (col(S, z) == '.') z += 1;
    next = fndnb(S, z, NCOL);
  }
  c = v.done(s);
  return next;
}

// zypreal: [sign] digits with at most one point anywhere among them; a
// slash ends the number. The column returned is the first letter, "*" or
// "/" after the start (-1 when no letter follows), wherever the digits end.
int real_coef(State& S, int start, Coef& c) {
  int s = 1;
  const int p = nxtnb(S, start, NCOL);
  int next = fndlet(S, p, NCOL);
  int star = fndch(S, p, NCOL, '*');
  int slash = fndch(S, p, NCOL, '/');
  next = std::min({next, star == -1 ? NCOL : star, slash == -1 ? NCOL : slash});
  int q = p;
  if (S.cline[p] == '-') {
    s = -1;
    q = nxtnb(S, p + 1, NCOL);
  } else if (S.cline[p] == '+') {
    q = nxtnb(S, p + 1, NCOL);
  }
  c = coef_int(s);
  if (S.cline[q] != '.' && !isdigitc(S, S.cline[q])) {
    if (q != next) bomb(S, 3, tag::coef1);
    return next;
  }
  auto run_end = [&S](int k) {
    while (k <= NCOL && isdigitc(S, S.cline[k])) ++k;
    return k;
  };
  CoefText v(S);
  int k = run_end(q);
  v.integer({S.cline + q, static_cast<size_t>(k - q)});
  if (k <= NCOL && S.cline[k] == '.') {
    const int d = k + 1;
    k = run_end(d);
    v.decimal({S.cline + d, static_cast<size_t>(k - d)});
    if (k <= NCOL && S.cline[k] == '.') bomb(S, 3, tag::coef2);
  }
  // "1/2" is 1 divided by the next factor here, not a fraction as in the
  // rational programs.
  if (k < NCOL && S.cline[k] == '/' && isdigitc(S, S.cline[k + 1])) {
    const std::string num = (s < 0 ? "-" : "") + std::string(S.cline + q, static_cast<size_t>(k - q));
    const int de = run_end(k + 1);
    const std::string den(S.cline + k + 1, static_cast<size_t>(de - k - 1));
    const std::string w = "zypreal has no fractions: " + num + "/" + den + " is read as " + num +
                          " divided by the next factor; write the value as a decimal (0.5, not 1/2)";
    warn(S, k, tag::realfrac, w);
  }
  // The reader goes on at the next letter, * or /: a sign, digit or point
  // before it is lost ("1 + x" is x).
  if (next > k) {
    const int f = fndnb(S, k, next - 1);
    if (f != -1) {
      const char x = S.cline[f];
      if (x == '+' || x == '-' || x == '.' || x == '(' || isdigitc(S, x))
        warn(S, f, tag::termskip,
             std::string("the ") + x +
                 " here is skipped: a term is a coefficient and a product of names, so only a "
                 "name may follow" +
                 (x == '+' || x == '-'
                      ? "; a term holds no sums: write each term on its own line of a def list"
                      : "; write a number only as the coefficient at the start of the term or "
                        "as an exponent"));
    }
  }
  c = v.done(s);
  return next;
}

}  // namespace

int rdcoef(State& S, int start, Coef& c) {
  return cfg::kReal ? real_coef(S, start, c) : rational_coef(S, start, c);
}

}  // namespace zyp
