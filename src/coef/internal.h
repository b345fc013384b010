// Coefficient routines used only inside coef/: the per-build sources
// define them, the readers call them; the column scan of a coefficient
// that the rational programs share.
#pragma once

#include "driver/state.h"
#include "input/input.h"

namespace zyp {

// Value of a variable's first coefficient used as a named exponent
// ("getexp11" when not whole, "getexp13" when outside 16 bits).
int coef_exponent(State& S, Coef a);



// The columns of a coefficient of the rational programs: [sign] [integer
// [. digits | / integer]] with blanks allowed after the sign and around the
// slash. `v` takes the parts in the order they are read, so that its
// reports come in that order:
//   v.whole(s)                 no digits: the coefficient is s/1
//   v.integer(first, last)     the integer part
//   v.decimal(first, f)        the digits first..f-1 after the point (f = -1
//                              when they run to the end of the line)
//   v.denominator(first, last) the digits after the slash
//   v.done(s)                  the sign, once all parts are read
// Returns the column where the caller goes on (-1: nothing follows).
template <class Value>
int scan_coef(State& S, int start, Value& v) {
  auto at = [&S](int k) { return k >= 1 && k <= NCOL ? S.cline[k] : ' '; };
  int s = 1;
  int next = -1;
  v.whole(1);

  int p = fndnb(S, start, NCOL);
  if (p == -1) return -1;
  int q = p;
  if (at(p) == '-' || at(p) == '+') {
    if (at(p) == '-') s = -1;
    q = fndnb(S, p + 1, NCOL);
    if (q == -1) {
      v.whole(s);
      return -1;
    }
  }
  next = q;
  if (!isdigitc(S, at(q))) {
    v.whole(s);
    return next;
  }
  int e = fndnd(S, q, NCOL);
  v.integer(q, e - 1);

  int z = 0;  // column after the number, when it ends in a known way
  int a = e;
  if (at(e) == '.') {
    if (e + 1 <= NCOL && isdigitc(S, at(e + 1))) {
      int f = fndnd(S, e + 1, NCOL);
      v.decimal(e + 1, f);
      z = f;
    } else {
      a = e + 1;
    }
  }
  if (z == 0) {
    bool slash = false;
    if (a > NCOL) {
      next = -1;
    } else if (at(a) == '/') {
      slash = true;
    } else if (at(a) == ' ') {
      a = fndnb(S, a, NCOL);
      if (a == -1) next = -1;
      else if (at(a) == '/') slash = true;
      else next = a;
    } else {
      next = a;
    }
    if (slash) {
      int b = nxtnb(S, a + 1, NCOL);
      if (!isdigitc(S, at(b))) {
        next = a;
      } else {
        int f = fndnd(S, b, NCOL);
        v.denominator(b, f - 1);
        z = f;
      }
    }
  }
  if (z != 0) {
    if (at(z) == '.') z += 1;
    next = fndnb(S, z, NCOL);
  }
  v.done(s);
  return next;
}

}  // namespace zyp
