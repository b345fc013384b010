// Sum arithmetic: products and sums of sums, reciprocals and series
// powers.
#pragma once

#include "driver/state.h"

namespace zyp {

void prodtm(State& S, Coef c);
void prodts(State& S, Coef c);
void mult(State& S, int a1, int b1, int a2, int b2);
void addsum(State& S, int A, int B, Coef m, int R);
void recip(State& S, int v, int r);
void expnd(State& S, int A, int B, int R);

}  // namespace zyp
