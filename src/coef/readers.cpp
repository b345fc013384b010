// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

int idigit(State& S, int k) {
  bomb(S, 3, " notyet ");
}

IntVal getint(State& S, int first, int last) {
  bomb(S, 3, " notyet ");
}

Expo getexp(State& S, int start, bool stopAtName) {
  bomb(S, 3, " notyet ");
}


}  // namespace zyp
