// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

void term(State& S, int start) {
  bomb(S, 3, " notyet ");
}

void defcmd(State& S) {
  bomb(S, 3, " notyet ");
}

void delcmd(State& S) {
  bomb(S, 3, " notyet ");
}

void ordset(State& S) {
  bomb(S, 3, " notyet ");
}


}  // namespace zyp
