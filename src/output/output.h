// Output: printing, the store dump and sums as program statements.
#pragma once

#include "driver/state.h"

namespace zyp {

// The sum of v, one record per term ("nothing" when v has none); nothing
// at np = 0. A coefficient too wide for its field ends the run ("print3d").
void print(State& S, int v);
// The store dump: counters, variables, sums, derivatives, the terms and
// the factor slots up to the tops; writes only.
void dump(State& S);
// The sum of v as assignment statements of a fixed-form program text
// (nothing at np = 0 or when v has no sum); writes only.
void statements(State& S, int v);

}  // namespace zyp
