// Store routines used only inside store/.
#pragma once

#include "driver/state.h"

namespace zyp {

// Removes term j from the range ending at n (n one lower) by shifting the
// later terms down; the tops stay, the removed term's slots are left as
// they are. Nothing ends the run.
void deltrm(State& S, int j, int& n);

}  // namespace zyp
