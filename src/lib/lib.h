// The library facade (include/zyp/zyp.h) over the run entry: the options
// of a run, its result, the sums read from the State, and sessions fed
// batch by batch. Each program's source (rat.cpp, real.cpp, big.cpp) puts
// these under its own namespace; nothing here is visible outside the
// library.
#pragma once

#include <zyp/zyp.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/state.h"

namespace zyp::lib {

// The engine's capacities of these options (0: the program's default).
Caps caps_of(const Options& o);
// "" when the options are valid, else the message naming the capacity and
// its range, as the command line gives it.
std::string check_options(const Options& o);
// The program's default capacities.
Capacities default_capacities();
// "" when tables of these capacities fit the machine's memory, else the
// message the program gives for them.
std::string tables_fit(const Caps& c);
// The clock of `o`: its own, else local time.
ClockFn clock_of(const Options& o);
// The run options of `o` without output or source.
RunOptions run_options(const Options& o);
// A warning as the program writes it on standard error.
ScriptWarning warning_of(const Warning& w, const std::string& name);
// The fatal report of a run that ended with status 1.
Report report_of(const RunResult& r, const Caps& c, const std::string& name);

// One whole run.
Result run_script(std::string_view script, const Options& o);
// A session of this program.
Session open_session(const Options& o);
// True when `line` ends a batch as the batch reader reads it: flush or
// end input from its first non-blank column.
bool ends_batch(std::string_view line);

// Every variable's sum (variables 2.., in the order met); a sum whose
// term or slot ranges are not sound is left out.
std::vector<Series> read_sums(State& S);
// The sum of the variable called `name` (none: no such variable or sum).
std::optional<Series> read_sum(State& S, std::string_view name);

}  // namespace zyp::lib

// The entry points of include/zyp/zyp.h for one program, defined inside its
// namespace (zyp::rat, zyp::real, zyp::big) by that program's source.
#define ZYP_FACADE_ENTRIES                                                              \
  Result run(std::string_view script, const Options& options) {                         \
    return lib::run_script(script, options);                                             \
  }                                                                                      \
  Session open(const Options& options) { return lib::open_session(options); }            \
  std::string check(const Options& options) { return lib::check_options(options); }     \
  Capacities defaults() { return lib::default_capacities(); }                            \
  const char* program() { return cfg::kProgram; }
