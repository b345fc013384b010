// The run entry and the command loop on top of every other layer.
#pragma once

#include <string>

#include "driver/state.h"

namespace zyp {

// One run: input text in, output text out. `clock` supplies the time. A
// fatal report ends here as RunResult status 1 with its report written;
// nothing of the State outlives the call.
RunResult run(const std::string& input_text, ClockFn clock,
              CommandHook after_command = {});
// The same with capacities, an output sink and a line watch (RunOptions).
// The State is built from the capacities first: std::bad_alloc when they
// cannot be had.
RunResult run(const std::string& input_text, ClockFn clock,
              const RunOptions& options);
// Start-up state of the tables (counters start as declared in State):
// variable 1 "?" with its placeholder sum in term 1 and slot 1 (nt, itetop
// as declared: 1), blank command lines, the character classes.
void init_state(State& S);
// The command loop: reads the first batch, then fetches, echoes, times and
// dispatches each line until end; the output goes to the sink before the
// first batch is read and after each echo; after each command the pool
// collection, the hook and the flush. "monitr1" for a broken character table,
// "useorder" once the truncation variable holds a sum; the reports of
// readin, nxtlin and the commands.
void monitr(State& S);
// The fatal report of `kind` and `tag` (eight characters), written from the
// State as the raiser left it: the tag and the line, the counters, the
// clock, the dump when ndump is set and the time used; writes output only.
void write_report(State& S, int kind, const char* tag);
void clock(State& S);            // clock reading only (iclock)

}  // namespace zyp
