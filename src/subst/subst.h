// Substitution: the substitution commands and substitution of sums into
// sums.
#pragma once

#include "driver/state.h"

namespace zyp {

// Substitutions in the sum of s (its variable number); each orders the
// result and leaves the store packed.
// The number x for variable v ("subn1" when s has no sum, "subn2" when v
// has one, "subn3" for 0 to a negative power).
void subn(State& S, Coef x, int v, int s);
// Variable a for variable b ("subv1", "subv2" when a or b has a sum).
void subv(State& S, int a, int b, int s);
// Variable q for the monomial of the first term of p's sum ("subr1",
// "subr2", "subr3", "subr4").
void subr(State& S, int p, int q, int s);
// The sum of a for variable b, truncated at maxe ("subs1").
void subs(State& S, int a, int b, int s);
// The sum of x for the monomial pattern of y's sum.
void subsp(State& S, int x, int y, int s);
// Substitutes in the sum of v every variable that owns a sum until none is
// left ("subsal1", "subsal2" where the expansion would not end).
void subsal(State& S, int v);

}  // namespace zyp
