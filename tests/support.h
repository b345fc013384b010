// Helpers shared by the tests: a fixed clock, whole runs in memory with the
// store check after every command, and masking of the clock fields.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/state.h"
#include "monitor/monitor.h"

namespace zyptest {

zyp::DateTime fixed_clock();

struct Checked {
  zyp::RunResult result;
  std::vector<std::string> store_faults;  // one entry per failed check
};

// Runs a script with the fixed clock and checks the store after every command.
Checked run_checked(const std::string& script);

// Replaces the clock fields by the tokens the expected files use.
std::string mask_clock(const std::string& out);

// A State as start-up leaves it, with the fixed clock.
std::unique_ptr<zyp::State> fresh_state();

// Puts `text` into the command line, blank-padded to 127 columns.
void set_line(zyp::State& S, const std::string& text);

// The kind line of the fatal report in `out` (the line before the line that
// shows the input line), or "<no report>".
std::string kind_line(const std::string& out);
// Runs f; when it raises a fatal report, writes the report to S.out as the
// run entry would and returns true.
template <class F>
bool reported(zyp::State& S, F&& f) {
  try {
    f();
  } catch (const zyp::Bombed& b) {
    zyp::write_report(S, b.kind, b.tag);
    return true;
  }
  return false;
}

// The lines of an output text, without their newlines.
std::vector<std::string> lines_of(const std::string& out);

// "rat", "real" or "big": the build these tests were compiled for.
const char* build_name();

}  // namespace zyptest
