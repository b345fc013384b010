// Term and factor store: moving and copying terms, packing, the sum
// registry, canonical order and the store check.
#pragma once

#include <string>

#include "driver/state.h"

namespace zyp {

void movtrm(State& S, int a, int b);
void copyt(State& S, int i1, int i2, Coef f);
void cpysum(State& S, int src, int dst);
void pack(State& S);
void count(State& S);
int cmptrm(const State& S, int a, int b);
void order(State& S, int v);
void defsum(State& S, int v, int first, int last);
void delsum(State& S, int v);
void setsum(State& S, int v);
void zerotm(State& S);
// Store invariants between commands; empty when all hold, else what failed.
std::string check_store(const State& S);

}  // namespace zyp
