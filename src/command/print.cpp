// print A, form A and dump: the output commands.
#include "command/command.h"
#include "command/internal.h"
#include "driver/driver.h"
#include "input/input.h"
#include "output/output.h"

namespace zyp {

// At np = 1 the print command echoes its own line first (the loop echoes
// every command only from np = 2).
void cmd_print(State& S) {
  int p = nxt(S, 4, NCOL, ' ');
  int v = numv(S, p, NCOL).num;
  if (S.np == 1) {
    wline(S, "");
    echo(S);
  }
  print(S, v);
}

void txsum(State& S) {
  const int p = nxt(S, 1, NCOL, ' ');
  const int v = numv(S, p, NCOL).num;
  statements(S, v);
}

void cmd_dump(State& S) {
  dump(S);
}

}  // namespace zyp
