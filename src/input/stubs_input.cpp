// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"

namespace zyp {

// The tag is eight characters, blanks included, the width that the fatal report expects.
void readin(State& S) {
  bomb(S, 3, " notyet ");
}

bool nxtlin(State& S) {
  // No value follows the call, so it must not return: control would run off the end of a non-void
  // function.
  bomb(S, 3, " notyet ");
}

void echo(State& S) {
  bomb(S, 3, " notyet ");
}

bool isletter(const State& S, char c) {
  // S is const here, while the other routines pass bomb a mutable State, so the exception is
  // thrown directly, without kind or tag.
  throw Bombed{};
}

bool isdigitc(const State& S, char c) {
  throw Bombed{};
}

int fndch(State& S, int start, int end, char c) {
  bomb(S, 3, " notyet ");
}

int fndlet(State& S, int start, int end) {
  bomb(S, 3, " notyet ");
}

int fndnb(State& S, int start, int end) {
  bomb(S, 3, " notyet ");
}

int fndnd(State& S, int start, int end) {
  bomb(S, 3, " notyet ");
}

int nxt(State& S, int start, int end, char c) {
  bomb(S, 3, " notyet ");
}

int nxtch(State& S, int start, int end) {
  bomb(S, 3, " notyet ");
}

int nxtnb(State& S, int start, int end) {
  bomb(S, 3, " notyet ");
}

Name numv(State& S, int start, int end) {
  bomb(S, 3, " notyet ");
}

Name numl(State& S, int start, int end) {
  bomb(S, 3, " notyet ");
}


}  // namespace zyp
