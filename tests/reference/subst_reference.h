// The term-by-term substitution of a sum for a variable and the expansion
// of every variable that owns a sum, kept as the reference for the fast
// build of subs (see subst_reference.cpp).
#pragma once

#include "driver/state.h"

namespace zypref {

void subs(zyp::State& S, int a, int b, int s);
void subsal(zyp::State& S, int v);

}  // namespace zypref
