// Output: printing, the store dump and sums as program statements. They
// write output only: the store is left as it is, but for zypreal's snap of
// the coefficients it prints (rtext).
#pragma once

#include "driver/state.h"

namespace zyp {

// The sum of v, one record per term ("nothing" when v has none); nothing
// at np = 0. "print2" for an exponent of 100 or more, "print3" for a term
// longer than two lines, "print3d" for a coefficient too wide for its field
// (zyprat).
void print(State& S, int v);
// The store dump: counters, variables, sums, derivatives, the terms and
// the factor slots up to the tops (one past a capacity inside a fatal
// report); it blank-fills the name slots past their lengths, ends nothing.
void dump(State& S);
// The sum of v as assignment statements of a fixed-form program text
// (nothing at np = 0 or when v has no sum); ends nothing.
void statements(State& S, int v);

}  // namespace zyp
