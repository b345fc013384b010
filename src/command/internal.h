// Handlers of the command table that have no routine of their own
// elsewhere (command/table.cpp calls them). Each reads cline with the
// reports of the scanner, numv and the readers; none writes the term or
// factor store.
#pragma once

#include "command/command.h"
#include "driver/state.h"

namespace zyp {

// print A, its own line echoed first at np = 1; print's reports.
void cmd_print(State& S);
// dump: the store dump.
void cmd_dump(State& S);
// maxe = n: getexp's ("scan1" when the "=" is missing).
void cmd_maxe(State& S);
// np = n, nb = n, ndump = n: the value is read first (getexp's), then the
// name ("monitr9" for nd not followed by u, "monitr8" for any other).
void cmd_setting(State& S);
// goto L: the next line fetched is L's ("monitr7", after a message, when L
// is not defined in the batch; numl's).
void cmd_goto(State& S);
// proc L met in sequence: its lines are skipped up to its ret line, echoed
// at np >= 2 ("nxtlin1" when the batch ends first).
void cmd_procedure(State& S);
// ret: on after the line of the call ("monitr11" when the batch made none).
void cmd_return(State& S);
// z V: the user hook on V (numv's); the table packs after it.
void cmd_hook(State& S);
// flush: the next batch replaces this one and the call is forgotten
// (readin's).
void cmd_flush(State& S);
// The user hook: a place for a site's own command; it does nothing here.
void zhook(State& S, int v);

}  // namespace zyp
