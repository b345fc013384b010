// The command layer: one handler per command or close family. A handler
// reads its line (cline) with the scanner and the readers and calls the
// engine with numbers, variable numbers and term ranges. The command table
// recognises a command by its first letters.
#pragma once

#include "driver/state.h"

namespace zyp {

// What the command loop does after a command.
enum class Flow {
  next,   // fetch the next line
  again,  // run cline again: a true if rewrote it to its command
  end,    // the end command: the run is over
};

// A row of the command table. `prefix` is matched against the first
// columns of the line, '.' standing for any character; the longest prefix
// that matches wins. A row without a handler is a misspelling of its
// family, reported with `tag`.
struct Command {
  const char* prefix;
  Flow (*run)(State& S);
  const char* what;  // one line: the command and what it does
  const char* tag;   // the report of a row without a handler
};
extern const Command kCommands[];
extern const int kCommandCount;

// The row for the command in cline (the last row, the unknown command,
// when no prefix matches).
const Command& find_command(const State& S);
// Finds the command in cline and runs it; a misspelling ends the run with
// its family's report.
Flow run_command(State& S);

// The historic routines of single commands, for the table and the tests.
void comput(State& S);   // compute, di
void defcmd(State& S);   // def
void delcmd(State& S);   // del
void ordset(State& S);   // order
void extrct(State& S);   // extract
void subcmd(State& S);   // s X for Y in Z
void taylor(State& S);   // taylor = n, taylor[*] S in T
void thderv(State& S);   // the derivative of X wrt T is XD
void txsum(State& S);    // form: a sum as program statements
void count(State& S);    // count V .. W
void callp(State& S);    // call
bool iftest(State& S);   // if a .op. b command: true when cline was rewritten

}  // namespace zyp
