// Sum arithmetic: products and sums of sums, reciprocals and series
// powers. Arguments are term numbers (a1..b1) or variable numbers (A, v);
// a result "R :=" is registered as R's sum and leaves the store packed.
#pragma once

#include "driver/state.h"

namespace zyp {

// The product of the terms of the product record S.kp, coefficient c (zero:
// nothing), appended at the top and merged in order into kp.ptb..nt: a like
// term takes its coefficient and the new term is given up ("NTERM", "NTOT",
// "expo16", coef_add's). prodtm takes the right factors from the factor
// store, prodts from the scratch store.
void prodtm(State& S, Coef c);
void prodts(State& S, Coef c);
// The product of the term ranges a1..b1 and a2..b2, truncated at maxe, in
// canonical order at the top (not registered; nothing when it is empty):
// "mult1" when a1 or a2 is 0, an operand without a sum (zypreal: any bound
// 0), and the reports of prodtm and coef_mul.
void mult(State& S, int a1, int b1, int a2, int b2);
// mult, for a product the caller attaches at once (defsum) to a variable
// without a sum: when the store is packed to its tops that compaction
// leaves the product where it stands, so a fast product may lay its slots
// out in term order as the compaction leaves them (the same store after it).
void mult_new_sum(State& S, int a1, int b1, int a2, int b2);
// R := A + m*B, merged term by term and truncated at maxe ("copyt2" when A
// or B has no sum; the reports of copyt, the coefficient steps and defsum).
void addsum(State& S, int A, int B, Coef m, int R);
// r := 1/(sum of v): exact for one term, else the series to maxe <= 2
// ("notsum", "recip1" .. "recip3" after a message line, "recip4",
// "expo16"; the reports of mult, copyt, order and defsum).
void recip(State& S, int v, int r);
// R := (sum of A)^p, A = 1 + X, p the first coefficient of B, by the
// binomial series up to X^nb ("expnd1" .. "expnd5"; the reports of the
// coefficient steps, mult, order and defsum).
void expnd(State& S, int A, int B, int R);

}  // namespace zyp
