// The program around a run: the command line, and the lines the program
// writes on standard error about a run's outcome.
#pragma once

#include <string>

#include "driver/state.h"

namespace zyp {

struct CommandLine {
  bool help = false, version = false;
  std::string script = "zypin";   // "-": standard input
  bool script_named = false;
  std::string output;             // "-": standard output
  Caps caps = kDefaultCaps;
  WarnMode warnings = WarnMode::on;  // --strict, -w/--no-warnings
  // Exports beside the output (empty: none; "-": standard output) and the
  // form of the form command's statements.
  std::string json, tex, expr;
  StmtForm statements = StmtForm::fixed;
};

// Reads argv into `cl`. Returns "" when the command line is valid, else the
// message for standard error (without the program name).
std::string parse_command_line(int argc, char** argv, CommandLine& cl);
// The --help text and the --version text (the program, its coefficients
// and the default capacities), each ending in a newline.
std::string usage_text();
std::string version_text();
// Bytes the tables of these capacities take at most.
double table_bytes(const Caps& c);
// The standard-error lines after a fatal report, each beginning with the
// script `file` (as named) and the place in it, ending in a newline: the
// tag and its reason, the run's hint, then the remedy or, for a capacity,
// the option that raises it.
std::string report_summary(const RunResult& r, const Caps& c, const std::string& file);

}  // namespace zyp
