// Sum arithmetic used only inside algebra/.
#pragma once

#include "driver/state.h"

namespace zyp {

void multz(State& S, int a1, int b1, int a2, int b2);

}  // namespace zyp
