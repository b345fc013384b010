// Calculus: derivative definitions, differentiation, Taylor series and the
// compute command.
#pragma once

#include "driver/state.h"

namespace zyp {

void thderv(State& S);
void taylor(State& S);
void comput(State& S);

}  // namespace zyp
