// One whole run through the facade: the options checked and turned into
// the run's options, the run, and its result with the sums read from the
// State before it goes.
#include <unistd.h>

#include <ctime>

#include "cli/cli.h"
#include "driver/driver.h"
#include "lib/lib.h"
#include "monitor/monitor.h"

namespace zyp::lib {

namespace {

// Largest capacity, as the command line takes it.
constexpr long kMaxCap = 1L << 30;

// Ties a capacity's public member to the engine's through pointers to members, so that checking,
// defaulting and copying all walk one table. min is the least value accepted besides 0.
struct CapField {
  const char* name;
  int Capacities::*given;
  int Caps::*engine;
  int min;
};
// A capacity without a row here would be neither checked nor passed on to the engine.
const CapField kCapFields[] = {
    {"nterm", &Capacities::nterm, &Caps::nterm, 2},
    {"ntot", &Capacities::ntot, &Caps::ntot, 2},
    {"nvar", &Capacities::nvar, &Caps::nvar, 2},
    {"ninch", &Capacities::ninch, &Caps::ninch, 1},
    {"ninl", &Capacities::ninl, &Caps::ninl, 1},
    {"nlab", &Capacities::nlab, &Caps::nlab, 1},
    {"nder", &Capacities::nder, &Caps::nder, 1},
    {"coefmem", &Capacities::coefmem, &Caps::coefmem, 1},
};

// Local time, as the programs read it.
DateTime local_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm t{};
  localtime_r(&ts.tv_sec, &t);
  // tm_year counts from 1900 and tm_mon from 0. Dividing nanoseconds by 10000000 gives hundredths
  // from 0 to 99: 987654321 becomes 98.
  return DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  static_cast<int>(ts.tv_nsec / 10000000)};
}

// Strips blanks only, not tabs; a string of blanks becomes empty.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

Caps caps_of(const Options& o) {
  Caps c = kDefaultCaps;
  // A zero leaves the default standing. Ranges are not tested here, so check_options must have
  // passed first.
  for (const CapField& f : kCapFields)
    if (o.capacities.*f.given != 0) c.*f.engine = o.capacities.*f.given;
  return c;
}

std::string check_options(const Options& o) {
  for (const CapField& f : kCapFields) {
    const int v = o.capacities.*f.given;
    // Zero is let through as the request for the default; negative values fail because they lie
    // below min.
    if (v != 0 && (v < f.min || v > kMaxCap))
      return "invalid value " + std::to_string(v) + " for " + f.name + " (a whole number from " +
             std::to_string(f.min) + " to " + std::to_string(kMaxCap) + ", or 0 for the default " +
             std::to_string(kDefaultCaps.*f.engine) + ")";
  }
  // A cast can put a value outside the enumerators into the enum, and run_options would quietly
  // treat it as on.
  if (o.warnings != Warnings::on && o.warnings != Warnings::off && o.warnings != Warnings::strict)
    return "invalid warning mode";
  return "";
}

Capacities default_capacities() {
  Capacities c;
  for (const CapField& f : kCapFields) c.*f.given = kDefaultCaps.*f.engine;
  return c;
}

std::string tables_fit(const Caps& c) {
  const double need = table_bytes(c);
  const double have = static_cast<double>(sysconf(_SC_PHYS_PAGES)) *
                      static_cast<double>(sysconf(_SC_PAGE_SIZE));
  if (have > 0 && need > have)
    return "cannot allocate the tables for these capacities (" +
           std::to_string(static_cast<long long>(need / 1048576)) + " MiB; the machine has " +
           std::to_string(static_cast<long long>(have / 1048576)) + " MiB)";
  return "";
}

ClockFn clock_of(const Options& o) {
  if (!o.clock) return local_now;
  // The callback is copied into the lambda, so the clock stays usable after the options object is
  // gone.
  return [f = o.clock] {
    const ClockReading c = f();
    return DateTime{c.year, c.month, c.day, c.hour, c.minute, c.second, c.hundredths};
  };
}

RunOptions run_options(const Options& o) {
  RunOptions r;
  // Products on one thread: a library shares its process (a program that
  // forks after a threaded product could hang in the child), so threads
  // are the programs' choice (--threads), not the library's.
  r.threads = 1;
  r.caps = caps_of(o);
  r.warnings = o.warnings == Warnings::off      ? WarnMode::off
               : o.warnings == Warnings::strict ? WarnMode::strict
                                                : WarnMode::on;
  if (o.on_warning)
    r.on_warning = [f = o.on_warning, name = o.name](const Warning& w) { f(warning_of(w, name)); };
  return r;
}

ScriptWarning warning_of(const Warning& w, const std::string& name) {
  std::string at = name + ":" + std::to_string(w.line) + ":";
  if (w.column > 0) at += std::to_string(w.column) + ":";
  return {w.line, w.column, trimmed(w.tag), w.text,
          std::string(cfg::kProgram) + ": " + at + " warning: " + w.text};
}

Report report_of(const RunResult& r, const Caps& c, const std::string& name) {
  Report p;
  p.tag = trimmed(r.tag);
  p.kind = r.kind;
  p.line = r.file_line;
  p.column = r.column;
  p.batch_line = r.line;
  p.hint = r.hint;
  // The lookup uses the trimmed tag; a tag without an entry leaves message and remedy as they
  // were.
  if (const ReportText* t = report_text(p.tag)) {
    p.message = t->reason;
    p.remedy = t->remedy;
  }
  p.summary = report_summary(r, c, name);
  if (r.kind == 4) {
    // The summary's last line names the option that raises the capacity.
    const size_t end = p.summary.find_last_not_of('\n');
    // Searches backwards for the last ": ". In "x: --nterm 9" end is 11 and from is 1, so the
    // remedy is the 9 characters from position 3. Without "--" after it, the remedy from the table
    // stays.
    const size_t from = p.summary.rfind(": ", end);
    if (from != std::string::npos && p.summary.find("--", from) != std::string::npos)
      p.remedy = p.summary.substr(from + 2, end - from - 1);
  }
  return p;
}

Result run_script(std::string_view script, const Options& o) {
  // Invalid options throw, whereas tables too large for the machine come back as status 2 with the
  // error text.
  if (std::string bad = check_options(o); !bad.empty()) throw std::invalid_argument(bad);
  Result res;
  RunOptions ro = run_options(o);
  if (res.error = tables_fit(ro.caps); !res.error.empty()) {
    res.status = 2;
    return res;
  }
  if (o.output) ro.sink = o.output;
  // The hook holds res by reference, which is sound because run is called while res is still in
  // scope.
  ro.on_end = [&res](State& S) { res.sums = read_sums(S); };
  RunResult r = run(std::string(script), clock_of(o), ro);
  res.status = r.status;
  res.transcript = std::move(r.out);
  for (const Warning& w : r.warnings) res.warnings.push_back(warning_of(w, o.name));
  if (r.status == 1) res.report = report_of(r, ro.caps, o.name);
  if (r.status == 2) res.error = "the output was refused (Options::output returned false)";
  return res;
}

bool ends_batch(std::string_view line) {
  // Text beyond column NCOL is ignored, so a command starting there ends nothing.
  line = line.substr(0, std::min<size_t>(line.size(), NCOL));
  const size_t f = line.find_first_not_of(' ');
  const size_t l = line.find_last_not_of(' ');
  if (f == std::string_view::npos || l == 0) return false;  // blank, or one column
  const std::string_view w = line.substr(f);
  // Only the prefix counts: "flux" matches too, but "end  input" with two blanks does not. The
  // "end " test must come first, since substr(4, 2) throws on a shorter string.
  return w.substr(0, 3) == "flu" || (w.substr(0, 4) == "end " && w.substr(4, 2) == "in");
}

}  // namespace zyp::lib
