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
// when no prefix matches). Reads only.
const Command& find_command(const State& S);
// Finds the command in cline and runs it; a misspelling ends the run with
// its family's report, a line that is no command with "badcmnd", and the
// handler passes on its own. The rows that change sums pack after them.
Flow run_command(State& S);

// The historic routines of single commands, for the table and the tests.
// Each reads cline, ends the run with the reports of the scanner, numv and
// the readers where the line is not of its form, and leaves the store
// packed unless it says otherwise.
// compute, di: "comput1", "comput3" for a di without its d or slash,
// "comput2", "comput14" and coef_diff_order's for the order, "comput4" for
// a copy of no sum; the reports of the engine step and subsal.
void comput(State& S);
// def: the terms read (term, nxtlin) are ordered and expanded in variable
// 1 and handed over; the reports of term, nxtlin, defsum, order, subsal and
// setsum.
void defcmd(State& S);
// del: the reports of delsum.
void delcmd(State& S);
// order: the names take the numbers 2, 3, ...; the store tops are left as
// they were ("ordset1" for a name given twice in the list form; "putfirst",
// when a variable was made before, is the table row's).
void ordset(State& S);
// extract: "extrct1", "extrct2" (with the bad term line), "extrct5" ..
// "extrct8", getbound's, and the reports of copyt, defsum and subsal.
void extrct(State& S);
// s X for Y in Z: "readin2", "readin4", "readin6" for the word for,
// "readin8", "readin10" for in, "readin12" for a number for a pattern; the
// substitution's reports.
void subcmd(State& S);
// taylor = n ("taylor1" below 1; writes no store), taylor[*] S in T
// ("taylor3", "taylor4", "taylor6", "MITAY"; the term T is read and given
// back; the reports of setind and taylor_expand).
void taylor(State& S);
// the derivative of X wrt T is XD: "thderv1", "thderv2"; defder's. Writes
// no store.
void thderv(State& S);
// form: a sum as program statements; writes no store.
void txsum(State& S);
// count V .. W: "count1" for nothing after V, "count2" when W has no sum;
// set_count's.
void count(State& S);
// call: iret := line, on after the label ("call" when it is not defined in
// the batch; numl's). Writes no store.
void callp(State& S);
// if a .op. b command: true when cline was rewritten to the command
// ("iftest1" .. "iftest6", nxtch's for no command). Writes no store.
bool iftest(State& S);

}  // namespace zyp
