// Input: batches of input lines, line fetching, the column scanner and the
// name tables of variables and labels.
#pragma once

#include <string_view>

#include "driver/state.h"

namespace zyp {

void readin(State& S);
bool nxtlin(State& S);           // returns skip (line empty after comments)
void echo(State& S);
bool isletter(const State& S, char c);
bool isdigitc(const State& S, char c);
// Plain searches over cline columns [start, end]: -1 when none qualifies.
int fndch(State& S, int start, int end, char c);
int fndlet(State& S, int start, int end);
int fndnb(State& S, int start, int end);
int fndnd(State& S, int start, int end);
// Strict searches: end the run when none qualifies.
int nxt(State& S, int start, int end, char c);
int nxtch(State& S, int start, int end);
int nxtnb(State& S, int start, int end);
struct Name {
  int first = 0, last = 0, num = 0;   // columns of the name; its number
};
// The name that begins at the first letter in [start, end] ("nxtch" when
// there is none, "name1" when it is longer than a name slot): its columns
// and its number in the variable table, entered when new ("NVAR").
Name numv(State& S, int start, int end);
// The same in the label table ("NLAB"); a new label is not yet defined.
Name numl(State& S, int start, int end);
// The number of the variable called `name` (at most NAMEL characters),
// entered when new: the lookup of numv without the command line.
int varnum(State& S, std::string_view name);

}  // namespace zyp
