// Commands that define sums: def, del, order and extract.
#pragma once

#include "driver/state.h"

namespace zyp {

void defcmd(State& S);
void delcmd(State& S);
void ordset(State& S);
void extrct(State& S);

}  // namespace zyp
