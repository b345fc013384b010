// The settings: maxe (the truncation order), np (print level), nb (terms
// of the binomial series) and ndump (a dump with a fatal report).
#include "command/command.h"
#include "command/internal.h"
#include "driver/driver.h"
#include "input/input.h"
#include "read/read.h"

namespace zyp {

void cmd_maxe(State& S) {
  int k = fndch(S, 1, NCOL, '=');
  int p = fndnb(S, k + 1, NCOL);
  S.maxe = getexp(S, p, false).expo;
}

// The value is read before the name is checked, so a bad value is
// reported first.
void cmd_setting(State& S) {
  int k = nxt(S, 3, NCOL, '=');
  int v = getexp(S, k + 1, false).expo;
  char c2 = S.cline[2], c3 = S.cline[3];
  if (c2 == 'd') {
    if (c3 != 'u') bomb(S, 3, tag::monitr9);
    S.ndump = v;
  } else if (c2 == 'p') {
    S.np = v;
  } else if (c2 == 'b') {
    S.nb = v;
  } else {
    bomb(S, 3, tag::monitr8);
  }
}

}  // namespace zyp
