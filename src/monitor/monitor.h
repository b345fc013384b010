// The run entry and the command loop on top of every other layer.
#pragma once

#include <string>

#include "driver/state.h"

namespace zyp {

// One run: input text in, output text out. `clock` supplies the time.
RunResult run(const std::string& input_text, ClockFn clock,
              CommandHook after_command = {});
// The same with capacities, an output sink and a line watch (RunOptions).
// The State is built from the capacities first: std::bad_alloc when they
// cannot be had.
RunResult run(const std::string& input_text, ClockFn clock,
              const RunOptions& options);
// Start-up state of the tables (counters start as declared in State).
void init_state(State& S);
void monitr(State& S);
// The fatal report of `kind` and `tag` (eight characters), written from the
// State as the raiser left it: the tag and the line, the counters, the
// clock, the dump when ndump is set and the time used.
void write_report(State& S, int kind, const char* tag);
void clock(State& S);            // clock reading only

}  // namespace zyp
