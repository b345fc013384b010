// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

void prodtm(State& S, Coef c) {
  bomb(S, 3, " notyet ");
}

void prodts(State& S, Coef c) {
  bomb(S, 3, " notyet ");
}

void mult(State& S, int a1, int b1, int a2, int b2) {
  bomb(S, 3, " notyet ");
}

void multz(State& S, int a1, int b1, int a2, int b2) {
  bomb(S, 3, " notyet ");
}

void addsum(State& S, int A, int B, Coef m, int R) {
  bomb(S, 3, " notyet ");
}


}  // namespace zyp
