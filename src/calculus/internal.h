// Calculus routines used only inside calculus/.
#pragma once

#include "driver/state.h"

namespace zyp {

void setind(State& S);
void deriv(State& S, int v, int x, int r);
void adddv(State& S, int k);
void renam(State& S, int p, int q, int s);

}  // namespace zyp
