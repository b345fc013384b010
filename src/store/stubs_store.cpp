// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

// The reference n is not written here before the run ends.
void deltrm(State& S, int j, int& n) {
  bomb(S, 3, " notyet ");
}

void movtrm(State& S, int a, int b) {
  bomb(S, 3, " notyet ");
}

void copyt(State& S, int i1, int i2, Coef f) {
  bomb(S, 3, " notyet ");
}

void cpysum(State& S, int src, int dst) {
  bomb(S, 3, " notyet ");
}

void pack(State& S) {
  bomb(S, 3, " notyet ");
}

void count(State& S) {
  bomb(S, 3, " notyet ");
}

// Throws Bombed directly, so no " notyet " text is passed on; returning 0 instead would declare
// the two terms alike.
int cmptrm(const State& S, int a, int b) {
  throw Bombed{};
}

void order(State& S, int v) {
  bomb(S, 3, " notyet ");
}

void defsum(State& S, int v, int first, int last) {
  bomb(S, 3, " notyet ");
}

void delsum(State& S, int v) {
  bomb(S, 3, " notyet ");
}

void setsum(State& S, int v) {
  bomb(S, 3, " notyet ");
}

void zerotm(State& S) {
  bomb(S, 3, " notyet ");
}

// Throws rather than returning a string, since an empty result means that all store invariants
// hold.
std::string check_store(const State& S) {
  throw Bombed{};
}


}  // namespace zyp
