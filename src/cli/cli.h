// The program around a run: the command line, and the lines the program
// writes on standard error about a run's outcome.
#pragma once

#include <string>
#include <vector>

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
  int threads = 0;  // --threads, else ZYP_THREADS; 0: the cores it may use
};

// Reads argv into `cl` (and the thread count from the environment variable
// ZYP_THREADS when --threads is not given). Returns "" when the command line is valid, else the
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

// ---- the files of a run (files.cpp)

// A file as messages name it: "NAME" in quotes, or standard input or
// standard output for "-".
std::string shown_file(const std::string& name, bool output);
// Checks, before anything is opened for writing, that no output (a file
// name, or "-" for standard output) is the script ("-": standard input) and
// that no two outputs are one file: the same file by any path, link or
// symbolic link, or one file still to be made. Only regular files count
// (a terminal, the null device, a pipe lose nothing when written). Returns
// "" or the message for standard error (without the program name).
std::string check_outputs(const std::string& script, const std::vector<std::string>& outputs);

// An output opened for writing but not yet cut: `own` when it is a regular
// file opened here (cut when the run begins, and cut back to its last whole
// line when a write fails part way), `created` when this program made it.
struct OutputFile {
  std::string name;
  int fd = -1;
  bool own = false;
  bool created = false;
};
// Opens the output `name` ("-": standard output) without changing it;
// returns "" or the message for standard error, which calls it `what`.
std::string open_output(const std::string& name, OutputFile& f,
                        const std::string& what = "output file");
// Empties an own output as the run's first write; false when that fails.
bool begin_output(const OutputFile& f);
// Closes an output the run never began and removes it when it was made
// here, so that a run that fails in its setup leaves the files as they were.
void drop_output(OutputFile& f);

}  // namespace zyp
