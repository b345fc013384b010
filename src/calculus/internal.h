// Calculus routines used only inside calculus/.
#pragma once

#include "driver/state.h"

namespace zyp {

// Variable r := the derivative of the sum of v in x, ordered; the terms are
// built at the top and the store is left packed ("deriv2" when v's sum is
// not in the store, "deriv4" for a chain too long, "NTERM", "NTOT",
// "expo16", coef_mul's, and the reports of defsum and order).
void deriv(State& S, int v, int x, int r);
// Appends the factor of derivative entry k, exponent 1, to the term being
// built (itw the last slot so far): itw, itetop and ite(nt) move to the new
// slot ("NTOT").
void adddv(State& S, int k);
// Renames variable p to q in every factor of the sum of s (none: nothing),
// in place; the order is the caller's to restore. Ends nothing.
void renam(State& S, int p, int q, int s);

}  // namespace zyp
