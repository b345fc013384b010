// print A, form A and dump: the output commands.
#include <string>

#include "command/command.h"
#include "command/internal.h"
#include "driver/driver.h"
#include "export/export.h"
#include "input/input.h"
#include "output/output.h"

namespace zyp {

// print and form take one name; a second one is not read.
static int one_name(State& S, int p, const char* what) {
  const Name n = numv(S, p, NCOL);
  const int x = n.last < NCOL ? fndnb(S, n.last + 1, NCOL) : -1;
  if (x != -1)
    warn(S, x, tag::ignored,
         std::string(what) + " takes one name; the text from here is ignored: write one " + what +
             " line for each sum");
  return n.num;
}

// At np = 1 the print command echoes its own line first (the loop echoes
// every command only from np = 2). The exports are written first, at any
// print level, so that they hold the sum also where print then stops on
// an exponent or a length it cannot show.
void cmd_print(State& S) {
  int p = nxt(S, 4, NCOL, ' ');
  int v = one_name(S, p, "print");
  export_print(S, v);
  if (S.np == 1) {
    wline(S, "");
    echo(S);
  }
  print(S, v);
}

void txsum(State& S) {
  const int p = nxt(S, 1, NCOL, ' ');
  const int v = one_name(S, p, "form");
  if (S.stmt_form == StmtForm::fixed)
    statements(S, v);
  else
    export_statements(S, v);
}

void cmd_dump(State& S) {
  dump(S);
}

}  // namespace zyp
