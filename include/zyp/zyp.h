// zyp as a library: run a command script of truncated power series algebra
// given as text, or feed one batch by batch, and read the sums it leaves.
//
// Each of the three programs is one library with the same interface in its
// own namespace: zyp::rat (exact fractions of 32-bit integers, libzyp-rat),
// zyp::real (doubles, libzyp-real) and zyp::big (exact fractions of any
// size, libzyp-big). A process may link any of them, also together.
//
//   zyp::Result r = zyp::rat::run("order e x\n...\nend input\n");
//   if (r.status == 0) for (const zyp::Term& t : r.sum("g")->terms) ...
//
// The types below are the same for the three; a Session made by one of them
// runs that program. Runs share nothing: any number may run at once on
// different threads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#pragma GCC visibility push(default)

namespace zyp {

// Capacities of the tables of a run, as the programs' command-line options
// of the same names set them; 0 takes the program's default (defaults()).
struct Capacities {
  int nterm = 0;  // terms of the term store (scratch store: half)
  int ntot = 0;   // factor slots of the factor store (scratch store: half)
  int nvar = 0;   // variables
  int ninch = 0;  // characters of the lines of one batch
  int ninl = 0;   // lines of one batch
  int nlab = 0;   // labels of one batch
  int nder = 0;   // derivative definitions
  int coefmem = 0;  // MiB the long coefficients may take (zypbig; the others ignore it)
};

// Warnings as the options --strict and -w set them: given (on), not given
// (off), or ending the run with a fatal report at the first one (strict).
enum class Warnings { on, off, strict };

// A warning: a reading of the script that is valid but most likely not
// what was meant. `line` and `column` count from 1 in the script as given
// (column 0: not known); `tag` is the report --strict raises; `message` the
// line the program writes on standard error.
struct ScriptWarning {
  int line = 0;
  int column = 0;
  std::string tag;
  std::string text;
  std::string message;
};

// A reading of the wall clock, for the transcript's "job run" lines.
struct ClockReading {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

struct Options {
  Capacities capacities;
  Warnings warnings = Warnings::on;
  // The script's name in messages (standard-error lines, Report::summary).
  std::string name = "script";
  // run(): when set, takes the transcript as it is written, a command at a
  // time, and Result::transcript stays empty; returning false stops the run
  // (status 2). Not used by a Session, whose run() returns the transcript.
  std::function<bool(std::string_view)> output;
  // Called as each warning is given, on the thread that runs the script (a
  // Session's own thread); every warning is in the result as well.
  std::function<void(const ScriptWarning&)> on_warning;
  // The clock of the "job run" and "time used" lines; empty: local time.
  std::function<ClockReading()> clock;
};

// One term of a sum: a coefficient and the powers of its variables.
struct Term {
  // The exact programs: "n" or "n/d" in decimal, d > 1; zypreal: the double
  // written with 17 significant digits (it reads back as the same double).
  std::string coefficient;
  // The coefficient as a double (zypreal: the coefficient itself; the exact
  // programs: numerator over denominator, each rounded first).
  double value = 0;
  // Variable name and exponent, in the order of the term's factors; none
  // for the constant term (exponents are never 0 here).
  std::vector<std::pair<std::string, int>> powers;
};

// The sum a variable holds, its terms in the canonical order in which
// `print` writes them (a sum that is zero holds the one term 0).
struct Series {
  std::string name;
  std::vector<Term> terms;
  // The truncation variable and maxe, the highest power of it kept (empty
  // name: no variable was named yet).
  std::string truncation_variable;
  int maxe = 0;
  std::size_t size() const { return terms.size(); }
};

// A fatal report: what ended the run.
struct Report {
  std::string tag;        // the report's tag, without blanks ("NTERM", "comput3")
  int kind = 0;           // 1..5 as the transcript's report shows it (4: a capacity)
  int line = 0;           // the line of the script as given, counting from 1
  int column = 0;         // its column (0: not known)
  int batch_line = 0;     // the line as the report in the transcript numbers it
  std::string message;    // the reason in plain words
  std::string remedy;     // what to do about it (capacities: the option to raise)
  std::string hint;       // a hint for this run, when it had one
  std::string summary;    // the lines the program writes on standard error
};

struct Result {
  // 0 normal end, 1 a fatal report (report), 2 what the program reports as
  // a setup or file error: tables larger than the machine's memory, output
  // refused by Options::output (error says which).
  int status = 0;
  std::string transcript;  // the text the program writes to zypout
  std::optional<Report> report;
  std::string error;
  std::vector<ScriptWarning> warnings;
  // Every variable's sum at the end of the run (also after a fatal report:
  // the sums as the report found them), in the order the variables were met.
  std::vector<Series> sums;

  const Series* sum(std::string_view name) const {
    for (const Series& s : sums)
      if (s.name == name) return &s;
    return nullptr;
  }
};

// Thrown by Session::run when the run ends with a fatal report.
class FatalError : public std::runtime_error {
 public:
  FatalError(Report report, std::string transcript)
      : std::runtime_error("fatal report \"" + report.tag + "\" at line " +
                           std::to_string(report.line) + ": " + report.message),
        report_(std::move(report)), transcript_(std::move(transcript)) {}
  const Report& report() const { return report_; }
  // The transcript of the batches of the run() that ended, with the report.
  const std::string& transcript() const { return transcript_; }

 private:
  Report report_;
  std::string transcript_;
};

namespace detail {
// What a Session does, behind the program that makes it.
class SessionCore {
 public:
  virtual ~SessionCore() = default;
  virtual std::string run(std::string_view batches) = 0;
  virtual std::optional<Series> sum(std::string_view name) const = 0;
  virtual std::vector<Series> sums() const = 0;
  virtual bool closed() const = 0;
  virtual int status() const = 0;
  virtual std::optional<Report> report() const = 0;
  virtual std::vector<ScriptWarning> warnings() const = 0;
  virtual void close() = 0;
};
}  // namespace detail

// A run fed batch by batch: the script arrives in pieces, each of whole
// batches, and the sums can be read between them. Its calls may come from
// any thread; they are taken one at a time.
class Session {
 public:
  explicit Session(std::unique_ptr<detail::SessionCore> core) : core_(std::move(core)) {}

  // Runs the batches of `batches` (lines up to a flush or end input line,
  // the last line that is not blank being one) and returns their part of
  // the transcript, the first with the banner, the one with end input with
  // the closing statistics. std::invalid_argument when the text does not
  // end a batch (nothing of it is run); FatalError when the run ends with
  // a fatal report; std::logic_error once the session is closed; then it
  // is closed: after end input, a fatal report or close().
  std::string run(std::string_view batches) { return core_->run(batches); }
  // The sum of `name` as the batches so far left it (none: not a variable,
  // or it holds no sum); once closed, as the run left it.
  std::optional<Series> sum(std::string_view name) const { return core_->sum(name); }
  std::vector<Series> sums() const { return core_->sums(); }
  bool closed() const { return core_->closed(); }
  // 0 while open and after end input, 1 after a fatal report.
  int status() const { return core_->status(); }
  std::optional<Report> report() const { return core_->report(); }
  std::vector<ScriptWarning> warnings() const { return core_->warnings(); }
  // Ends the run where it is (no closing statistics); the sums stay readable.
  void close() { core_->close(); }

 private:
  std::unique_ptr<detail::SessionCore> core_;
};

// The interface of each program (libzyp-rat, libzyp-real, libzyp-big).
// run: a whole script; std::invalid_argument for capacities out of range
// (check() says which), std::bad_alloc when memory runs out.
// open: a Session; std::invalid_argument for capacities out of range or
// tables larger than the machine's memory, std::bad_alloc as run.
// check: "" when the options are valid, else what is wrong.
// defaults: the program's default capacities. program: its name.
namespace rat {
Result run(std::string_view script, const Options& options = {});
Session open(const Options& options = {});
std::string check(const Options& options);
Capacities defaults();
const char* program();
}  // namespace rat
namespace real {
Result run(std::string_view script, const Options& options = {});
Session open(const Options& options = {});
std::string check(const Options& options);
Capacities defaults();
const char* program();
}  // namespace real
namespace big {
Result run(std::string_view script, const Options& options = {});
Session open(const Options& options = {});
std::string check(const Options& options);
Capacities defaults();
const char* program();
}  // namespace big

}  // namespace zyp

#pragma GCC visibility pop
