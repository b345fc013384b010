// Calculus: derivative definitions, differentiation, Taylor series and the
// quotient of sums. Arguments are variable numbers; every routine leaves
// the store packed (nt, itetop at the end of the last sum) unless it says
// otherwise, and passes on the reports of the store and algebra routines
// it calls.
#pragma once

#include "driver/state.h"

namespace zyp {

// The derivative of variable i with respect to j is variable k (zero: the
// derivative is 0, which removes the entry). Says REDEFINITION at np >= 2
// when the pair had an entry; "NDER" when the table is full. Writes no
// store; the index is out of date after it (newder).
void defder(State& S, int i, int j, int k, bool zero);
// Builds the derivative index from the table (after a change of it);
// "NDIND" when a variable has more than NDIND derivatives. Writes no store.
void setind(State& S);
// R := the n-th derivative of a in x (n >= 1), formed in variable 1, by
// the product and chain rules over the declared derivatives (the reports
// of deriv: "deriv2", "deriv4" for a chain of more than five links; of
// subsal and setsum); the derivative index must be current.
void differentiate(State& S, int R, int a, int x, int n);
// R := A / B through the truncated reciprocal of B in variable 1, which
// keeps a placeholder ("notsum" when either has no sum; the reports of
// recip, mult and subsal).
void quotient(State& S, int R, int A, int B);
// Replaces the sum of sv (it must have one) by its Taylor expansion to
// order ntay in the variables xs[0..m-1] in turn (fixed: the starred form).
// Uses the work variables A?0, A?1, A?2 ("NVAR" when they or the starred
// form's spare number cannot be had, "taylor7" for k! past 32 bits, and the
// reports of subn, deriv, subsal, mult, addsum and order); the derivative
// index must be current.
void taylor_expand(State& S, int sv, const int* xs, int m, bool fixed);

}  // namespace zyp
