// The checks every fuzz target makes on one run: the store check after
// every command, a bound on the commands and the output of one run, and
// the way the run ended (a crash is the sanitizers' or libFuzzer's part).
#pragma once

#include <string>

#include "driver/state.h"

namespace zypfuzz {

// Runs `script` in memory with the fixed clock and the capacities `caps`;
// with `sink` the output goes through a sink as the program writes it
// (the result's out then holds what the sink took).
// Traps (__builtin_trap) after printing the fault to stderr when the store
// check fails, when the run ends in a way a run may not end (output lost
// without a sink, a fatal report without its kind and tag) or when output
// follows the time-used line that closes every finished run.
zyp::RunResult run_checked(const std::string& script, const zyp::Caps& caps,
                           bool sink = false);

}  // namespace zypfuzz
