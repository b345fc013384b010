// Readers of the command line above the column scanner and the names:
// numbers, term-range bounds, exponents, coefficients and whole terms.
// Columns are 1-based; a reader that meets text it cannot take ends the
// run with the report of its tag. Only the command layer calls them; only
// term() writes the store.
#pragma once

#include "driver/state.h"

namespace zyp {

// Column k as a digit: 0..9, -1 for any other character ("scan1" outside
// the line).
int idigit(State& S, int k);
struct IntVal {
  int iv = 0;          // low 16 bits
  long long lv = 0;    // full value
};
// The digit columns first..last (a run found by fndnd) within 32 bits
// ("getint1" for an empty run, "ovflow1" past 32 bits).
IntVal getint(State& S, int first, int last);
// Bound of a term range (extract): getint's value and reports; of any
// length in zypbig ("getint1" for an empty run).
long long getbound(State& S, int first, int last);
// Reads a coefficient at or after `start` into c (1 or -1 when only a sign
// or nothing is written); returns the column where the caller goes on (-1:
// nothing follows). The rational programs: "getint1" for digits that run
// to the end of the line, "nxtnb" for a slash with nothing after it;
// zypreal: "nxtnb" for a blank rest, "coef1", "coef2"; and the reports of
// CoefText.
int rdcoef(State& S, int start, Coef& c);
struct Expo {
  int expo = 1;
  int next = -1;   // the column after it (-1: nothing follows)
};
// An exponent at or after `start`: digits, a sign, "^" or "**" and a
// number, or a variable's value; 1 when none is written. A name is the next
// factor when `stopAtName`. Reports: "getexp2", "getexp6", "getexp9",
// "getexp12", "expo16" for the digits, "getexp10" for a name without a sum,
// coef_exponent's for its value, and those of nxtnb and numv.
Expo getexp(State& S, int start, bool stopAtName);
// One term from column `start` to the end of the line, appended at nt + 1
// with its factors as written (order() sorts and merges them later); takes
// one term and its factor slots ("NTERM", "NTOT"), and ends with the tops
// at them: not registered, not packed. "term1" for a name that leaves no
// room for its exponent, "expo16", the reports of rdcoef, numv and getexp.
void term(State& S, int start);

}  // namespace zyp
