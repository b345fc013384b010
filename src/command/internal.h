// Handlers of the command table that have no routine of their own
// elsewhere (command/table.cpp calls them).
#pragma once

#include "command/command.h"
#include "driver/state.h"

namespace zyp {

void cmd_print(State& S);
void cmd_dump(State& S);
void cmd_maxe(State& S);
void cmd_setting(State& S);
void cmd_goto(State& S);
void cmd_procedure(State& S);
void cmd_return(State& S);
void cmd_hook(State& S);
void cmd_flush(State& S);
// The user hook: a place for a site's own command; it does nothing here.
void zhook(State& S, int v);

}  // namespace zyp
