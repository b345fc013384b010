// flush: the next batch of lines replaces this one.
#include "command/command.h"
#include "command/internal.h"
#include "input/input.h"

namespace zyp {

void cmd_flush(State& S) {
  readin(S);
  S.iret = 0;  // a call of the batch before has no line here
}

}  // namespace zyp
