// Substitution: the substitution commands and substitution of sums into
// sums.
#pragma once

#include "driver/state.h"

namespace zyp {

void subcmd(State& S);
void subn(State& S, Coef x, int v, int s);
void subsal(State& S, int v);

}  // namespace zyp
