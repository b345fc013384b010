// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

void subcmd(State& S) {
  bomb(S, 3, " notyet ");
}

void subn(State& S, Coef x, int v, int s) {
  bomb(S, 3, " notyet ");
}

void subv(State& S, int a, int b, int s) {
  bomb(S, 3, " notyet ");
}

void subr(State& S, int p, int q, int s) {
  bomb(S, 3, " notyet ");
}

void subs(State& S, int a, int b, int s) {
  bomb(S, 3, " notyet ");
}

void subsal(State& S, int v) {
  bomb(S, 3, " notyet ");
}


}  // namespace zyp
