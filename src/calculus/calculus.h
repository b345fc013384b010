// Calculus: derivative definitions, differentiation, Taylor series and the
// quotient of sums. Arguments are variable numbers; every routine leaves
// the store packed (nt, itetop at the end of the last sum) unless it says
// otherwise.
#pragma once

#include "driver/state.h"

namespace zyp {

// The derivative of variable i with respect to j is variable k (zero: the
// derivative is 0, which removes the entry). Says REDEFINITION at np >= 2
// when the pair had an entry; "NDER" when the table is full.
void defder(State& S, int i, int j, int k, bool zero);
// Builds the derivative index from the table (after a change of it);
// "NDIND" when a variable has more than NDIND derivatives.
void setind(State& S);
// R := the n-th derivative of a in x, by the product and chain rules over
// the declared derivatives ("deriv2", "deriv4" for a chain of more than
// five links); the derivative index must be current.
void differentiate(State& S, int R, int a, int x, int n);
// R := A / B through the truncated reciprocal of B ("notsum" when either
// has no sum; the reports of recip).
void quotient(State& S, int R, int A, int B);
// Replaces the sum of sv by its Taylor expansion to order ntay in the
// variables xs[0..m-1] in turn (fixed: the starred form). Uses the work
// variables A?0, A?1, A?2; the derivative index must be current.
void taylor_expand(State& S, int sv, const int* xs, int m, bool fixed);

}  // namespace zyp
