// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

void recip(State& S, int v, int r) {
  bomb(S, 3, " notyet ");
}

void expnd(State& S, int A, int B, int R) {
  bomb(S, 3, " notyet ");
}

void extrct(State& S) {
  bomb(S, 3, " notyet ");
}


}  // namespace zyp
