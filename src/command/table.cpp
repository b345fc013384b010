// The command table: every command of the language, recognised by its
// first letters as the rows below say. Misspellings of a family (a row
// without a handler) end the run with their own report; a line that no
// row matches is no command ("badcmnd").
//
// Adding a command: a handler in the source of its family (or a new source
// named after it), a row here, the tags of its reports in both build
// profiles and the report table, the manual and a golden case
// (docs/internals.md has the whole list).
#include <cstring>

#include "command/command.h"
#include "command/internal.h"
#include "driver/driver.h"
#include "input/input.h"
#include "store/store.h"

namespace zyp {

namespace {

// A routine of one command as a row's handler; the commands that change
// sums in place compact the store afterwards.
template <void (*F)(State&)>
Flow step(State& S) {
  F(S);
  return Flow::next;
}
template <void (*F)(State&)>
Flow step_packed(State& S) {
  F(S);
  pack(S);
  return Flow::next;
}

Flow end_row(State&) { return Flow::end; }
Flow if_row(State& S) { return iftest(S) ? Flow::again : Flow::next; }
Flow label_row(State&) { return Flow::next; }
// The numbering of the variables can only be fixed before any is made.
Flow order_row(State& S) {
  if (S.nv != 1) bomb(S, 3, tag::putfirst);
  ordset(S);
  return Flow::next;
}

}  // namespace

const Command kCommands[] = {
    {"com", step_packed<comput>, "compute R = A op B: copy, +, -, *, / or ^ of sums", nullptr},
    {"cou", step<count>, "count V .. W: V := the number of terms of W", nullptr},
    {"ca", step<callp>, "call L: the procedure at label L, back after its ret", nullptr},
    {"co", nullptr, "", tag::monitr3},
    {"c", nullptr, "", tag::monitr2},
    {"du", step<cmd_dump>, "dump: the tables of the store", nullptr},
    {"di", step_packed<comput>, "di R = dA/dx [= n]: the n-th derivative", nullptr},
    {"del", step_packed<delcmd>, "del A B ...: the sums go", nullptr},
    {"def", step<defcmd>, "def A = term, or def A and one term per line to a blank line", nullptr},
    {"de", nullptr, "", tag::monitr5},
    {"d", nullptr, "", tag::monitr4},
    {"en", end_row, "end: the run ends", nullptr},
    {"ex", step<extrct>, "ex[n] A = term k of B, ex A = terms lo-hi of B", nullptr},
    {"e", nullptr, "", tag::monitr6},
    {"fl", step<cmd_flush>, "flush: the next batch of lines is read", nullptr},
    {"f", step<txsum>, "form A: the sum as program statements", nullptr},
    {"g", step<cmd_goto>, "goto L: on at label L", nullptr},
    {"i", if_row, "if a .op. b command: the command when the test holds", nullptr},
    {"l", label_row, "lab L: a label", nullptr},
    {"m", step<cmd_maxe>, "maxe = n: the truncation order", nullptr},
    {"n", step<cmd_setting>, "np = n, nb = n, ndump = n: print level, series length, dump", nullptr},
    {"o", order_row, "order A B ...: the numbering of the variables", nullptr},
    {"p.i", step<cmd_print>, "print A: the sum, one record per term", nullptr},
    {"p.o", step<cmd_procedure>, "proc L: a procedure, skipped up to its ret", nullptr},
    {"p", nullptr, "", tag::monitr10},
    {"ret", step<cmd_return>, "ret: back after the call", nullptr},
    {"r", nullptr, "", tag::returnq},
    {"s", step_packed<subcmd>, "s X for Y in Z: substitution", nullptr},
    {"ta", step<taylor>, "taylor = n, taylor[*] A in term: Taylor expansion", nullptr},
    {"t", step<thderv>, "the derivative of X wrt T is XD", nullptr},
    {"z", step_packed<cmd_hook>, "z V: the user hook", nullptr},
    {"", nullptr, "", tag::badcmnd},
};
const int kCommandCount = static_cast<int>(sizeof kCommands / sizeof kCommands[0]);

const Command& find_command(const State& S) {
  const Command* best = &kCommands[kCommandCount - 1];
  size_t best_len = 0;
  for (const Command& c : kCommands) {
    const size_t n = std::strlen(c.prefix);
    if (n <= best_len) continue;
    bool match = true;
    for (size_t k = 0; k < n && match; ++k)
      match = c.prefix[k] == '.' || S.cline[k + 1] == c.prefix[k];
    if (match) {
      best = &c;
      best_len = n;
    }
  }
  return *best;
}

Flow run_command(State& S) {
  const Command& c = find_command(S);
  if (c.run == nullptr) bomb_at(S, 3, c.tag, 1);  // the command word
  return c.run(S);
}

}  // namespace zyp
