// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

void print(State& S, int v) {
  bomb(S, 3, " notyet ");
}

void dump(State& S) {
  bomb(S, 3, " notyet ");
}

void txsum(State& S) {
  bomb(S, 3, " notyet ");
}

void txterm(State& S, int i, int& col) {
  bomb(S, 3, " notyet ");
}


}  // namespace zyp
