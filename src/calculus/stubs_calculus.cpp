// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

void thderv(State& S) {
  bomb(S, 3, " notyet ");
}

void setind(State& S) {
  bomb(S, 3, " notyet ");
}

void deriv(State& S, int v, int x, int r) {
  bomb(S, 3, " notyet ");
}

void adddv(State& S, int k) {
  bomb(S, 3, " notyet ");
}

void taylor(State& S) {
  bomb(S, 3, " notyet ");
}

void renam(State& S, int p, int q, int s) {
  bomb(S, 3, " notyet ");
}

void comput(State& S) {
  bomb(S, 3, " notyet ");
}


}  // namespace zyp
