// Input: batches of input lines, line fetching, the column scanner and the
// name tables of variables and labels. Nothing here writes the term or
// factor store; a search of a non-empty range outside columns 1..NCOL ends
// the run ("scan1").
#pragma once

#include <string_view>

#include "driver/state.h"

namespace zyp {

// Reads the next batch from S.input into the line store up to its flush or
// end input line, enters its labels (line, nlin, nlab start again) and
// writes the count line: "readin3" when the input ends first, "NINL",
// "NINCH", "readin1" for a duplicate label, and on a label line the
// reports of nxt, nxtch and numl.
// Column k of the command line; columns outside 1..127 read as blanks, so
// a word cut off at the end of the line fails its own check.
inline char col(const State& S, int k) { return (k >= 1 && k <= NCOL) ? S.cline[k] : ' '; }

void readin(State& S);
// Fetches batch line line + 1 into cline0 as stored and into cline with
// its comment blanked, from column 1; true when nothing is left of it
// ("nxtlin1" past the last line of the batch).
bool nxtlin(State& S);
// Writes cline0 up to its last non-blank column.
void echo(State& S);
// Character classes of the table alpha.
bool isletter(const State& S, char c);
bool isdigitc(const State& S, char c);
// Plain searches over cline columns [start, end] for c, a letter, a
// non-blank and a non-digit: the first column, -1 when none qualifies.
int fndch(State& S, int start, int end, char c);
int fndlet(State& S, int start, int end);
int fndnb(State& S, int start, int end);
int fndnd(State& S, int start, int end);
// Strict searches: end the run when none qualifies ("nxt", "nxtch",
// "nxtnb"; zypreal's nxt writes what it looked for first).
int nxt(State& S, int start, int end, char c);
int nxtch(State& S, int start, int end);
int nxtnb(State& S, int start, int end);
struct Name {
  int first = 0, last = 0, num = 0;   // columns of the name; its number
};
// The name that begins at the first letter in [start, end] ("numv" for an
// empty range, "nxtch" when there is no letter, "name1" when it is longer
// than a name slot): its columns and its number in the variable table,
// entered when new ("NVAR").
Name numv(State& S, int start, int end);
// The same in the label table ("numl", "nxtch", "name1", "NLAB"); a new
// label is not yet defined.
Name numl(State& S, int start, int end);
// The number of the variable called `name`, entered when new: the lookup
// of numv without the command line ("name1" past NAMEL characters, "NVAR").
int varnum(State& S, std::string_view name);

}  // namespace zyp
