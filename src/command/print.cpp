// print A, form A and dump: the output commands.
#include "command/command.h"
#include "command/internal.h"
#include "driver/driver.h"
#include "export/export.h"
#include "input/input.h"
#include "output/output.h"

namespace zyp {

// At np = 1 the print command echoes its own line first (the loop echoes
// every command only from np = 2). The exports are written first, at any
// print level, so that they hold the sum also where print then stops on
// an exponent or a length it cannot show.
void cmd_print(State& S) {
  int p = nxt(S, 4, NCOL, ' ');
  int v = numv(S, p, NCOL).num;
  export_print(S, v);
  if (S.np == 1) {
    wline(S, "");
    echo(S);
  }
  print(S, v);
}

void txsum(State& S) {
  const int p = nxt(S, 1, NCOL, ' ');
  const int v = numv(S, p, NCOL).num;
  if (S.stmt_form == StmtForm::fixed)
    statements(S, v);
  else
    export_statements(S, v);
}

void cmd_dump(State& S) {
  dump(S);
}

}  // namespace zyp
