// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

void monitr(State& S) {
  bomb(S, 3, " notyet ");
}

void zhook(State& S, int v) {
  bomb(S, 3, " notyet ");
}

void callp(State& S) {
  bomb(S, 3, " notyet ");
}

bool iftest(State& S) {
  bomb(S, 3, " notyet ");
}


}  // namespace zyp
