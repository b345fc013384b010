// Store routines used only inside store/.
#pragma once

#include "driver/state.h"

namespace zyp {

void deltrm(State& S, int j, int& n);

}  // namespace zyp
