// Parts of the command loop shared by the monitor's sources.
#pragma once

#include "driver/state.h"

namespace zyp {

void zhook(State& S, int v);
void callp(State& S);
bool iftest(State& S);           // true: cline rewritten to the command to run

}  // namespace zyp
