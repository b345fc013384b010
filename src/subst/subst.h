// Substitution: the substitution commands and substitution of sums into
// sums.
#pragma once

#include "driver/state.h"

namespace zyp {

// Substitutions in the sum of s (its variable number); each leaves the
// result in canonical order as s's sum and the store packed, and passes on
// the reports of order or defsum.
// The number x for variable v, in place ("subn1" when s has no sum, "subn2"
// when v has one, "subn3" for 0 to a negative power; coef_powmul's).
void subn(State& S, Coef x, int v, int s);
// Variable a for variable b, in place ("subv1", "subv2" when a or b has a
// sum).
void subv(State& S, int a, int b, int s);
// Variable q for the monomial of the first term of p's sum, the new terms
// at the top ("subr1", "subr2", "subr4" for the sums, "subr3" for a zero
// exponent in the pattern, "NTERM", "NTOT", "expo16"; copyt's, coef_div's).
void subr(State& S, int p, int q, int s);
// The sum of a for variable b, truncated at maxe, built at the top in
// canonical order ("subs1" when s or a has no sum, "subs2" for 0 to a
// negative power, "maxjp", "NTERMT", "NTOTT" for the powers of a, "expo16";
// the reports of mult, prodtm and the coefficient steps).
void subs(State& S, int a, int b, int s);
// The sum of x for the monomial pattern of y's sum: subr to the variable
// "A?0" ("NVAR" when there is no room for it), then subs; their reports.
void subsp(State& S, int x, int y, int s);
// Substitutes in the sum of v every variable that owns a sum until none is
// left ("subsal1", "subsal2" where the expansion would not end; subs's).
void subsal(State& S, int v);

}  // namespace zyp
