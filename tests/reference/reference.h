// The term-by-term algorithms of products, canonical ordering and the
// compaction, kept as the reference for the fast paths (see reference.cpp).
#pragma once

#include "driver/state.h"

namespace zypref {

void prodtm(zyp::State& S, zyp::Coef c);
void prodts(zyp::State& S, zyp::Coef c);
void mult(zyp::State& S, int a1, int b1, int a2, int b2);
void multz(zyp::State& S, int a1, int b1, int a2, int b2);
int cmptrm(const zyp::State& S, int a, int b);
void order(zyp::State& S, int v);
// The compaction that rebuilds every sum from minios up in the scratch store.
void pack(zyp::State& S);

}  // namespace zypref
