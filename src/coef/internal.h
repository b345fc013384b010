// Coefficient routines used only inside coef/: the per-build sources
// define them, the readers call them.
#pragma once

#include "driver/state.h"

namespace zyp {

// Value of a variable's first coefficient used as a named exponent
// ("getexp11" when not whole, "getexp13" when outside 16 bits).
int coef_exponent(State& S, Coef a);

}  // namespace zyp
