// Output: printing, the store dump and sums as program statements.
#pragma once

#include "driver/state.h"

namespace zyp {

void print(State& S, int v);
void dump(State& S);
void txsum(State& S);

}  // namespace zyp
