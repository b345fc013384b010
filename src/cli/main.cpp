// Program entry: the command line, the script and output files, and the
// signals that stop a run. Everything else is the run (zyp::run).
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <new>
#include <string>

#include "cli/cli.h"
#include "coef/coef.h"
#include "monitor/monitor.h"

namespace {

zyp::DateTime now() {
  using namespace std::chrono;
  auto tp = system_clock::now();
  std::time_t tt = system_clock::to_time_t(tp);
  std::tm lt{};
  localtime_r(&tt, &lt);
  auto cs = duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000 / 10;
  zyp::DateTime d;
  d.year = lt.tm_year + 1900;
  d.month = lt.tm_mon + 1;
  d.day = lt.tm_mday;
  d.hour = lt.tm_hour;
  d.minute = lt.tm_min;
  d.second = lt.tm_sec;
  d.hundredths = static_cast<int>(cs);
  return d;
}

const std::string prog = zyp::cfg::kProgram;

// The script, read line by line as the run asks for its batches, so that
// standard input can be typed or piped batch by batch. Only the columns a
// command line can use are kept of a longer line (with one more, so that a
// carriage return before the newline is still seen and dropped).
class ScriptReader {
 public:
  explicit ScriptReader(std::FILE* in) : in_(in) {}
  bool next(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = getc_unlocked(in_)) != EOF) {
      any = true;
      if (c == '\n') break;
      if (line.size() < kKeep) line.push_back(static_cast<char>(c));
    }
    if (c == EOF && std::ferror(in_) != 0) {
      error_ = errno;
      return false;
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  int error() const { return error_; }

 private:
  static constexpr size_t kKeep = zyp::NCOL + 1;
  std::FILE* in_;
  int error_ = 0;
};

// "FILE:LINE:" or "FILE:LINE:COLUMN:" as editors read it.
std::string place(const std::string& file, int line, int column) {
  std::string s = file + ":" + std::to_string(line) + ":";
  if (column > 0) s += std::to_string(column) + ":";
  return s;
}

// ---- the output. What the run hands over (whole lines) is held in a
// buffer that the signal handlers may write: a timer writes it out every
// tenth of a second, so that the file shows where a long command is without
// a write per command; the program writes it when the buffer is full,
// before a line of the script is read (the next batch may have to be
// waited for) and at the end; a stop writes what is held before it exits.
// While the program itself writes, the handled signals wait, so every
// write ends at the end of a line and no stop cuts one.

constexpr size_t kHold = size_t{1} << 18;
char g_buf[kHold];
std::atomic<size_t> g_head{0};  // written up to here
std::atomic<size_t> g_tail{0};  // held up to here
std::atomic<int> g_error{0};    // errno of the write that failed (0: none)
static_assert(std::atomic<size_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handlers use these");
volatile std::sig_atomic_t g_begun = 0;  // the run's first output has come (an old file emptied)
int g_fd = -1;
bool g_own = false;             // a regular file opened here
off_t g_size = 0;               // bytes in it since the run began
std::string g_made_name;        // a file made here, removed when the run never began
const char* g_made = nullptr;   // its name for the handlers (null: none)

// Writes all of p[0..n) (whole lines); on a failure an own file is cut
// back to its last whole line. Returns 0 or the errno. Signal-safe.
int put(const char* p, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = write(g_fd, p + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    const int e = w < 0 ? errno : EIO;
    size_t keep = done;
    if (g_own) {
      while (keep > 0 && p[keep - 1] != '\n') --keep;
      if (keep < done && ftruncate(g_fd, g_size + static_cast<off_t>(keep)) != 0) keep = done;
    }
    g_size += static_cast<off_t>(keep);
    return e;
  }
  g_size += static_cast<off_t>(n);
  return 0;
}

// Writes what is held. Signal-safe; the handlers and the program never run
// it at the same time (the program holds the signals off around it).
void write_held() {
  const size_t h = g_head.load(), t = g_tail.load();
  if (t <= h || g_error.load() != 0) return;
  const int e = put(g_buf + h, t - h);
  if (e != 0) g_error.store(e);
  g_head.store(t);
}

sigset_t handled_signals() {
  sigset_t s;
  sigemptyset(&s);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM}) sigaddset(&s, sig);
  return s;
}

// Holds the handled signals off while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t s = handled_signals();
    sigprocmask(SIG_BLOCK, &s, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// Writes what is held now and starts the buffer again.
void write_out() {
  if (g_tail.load() == g_head.load()) return;
  SignalsHeld held;
  write_held();
  g_head.store(0);
  g_tail.store(0);
}

// The run's sink. Its first call begins the output: only then is an old
// file emptied, so that a run that fails in its setup leaves it as it was.
bool take(const zyp::OutputFile& out, std::string_view s) {
  if (g_begun == 0) {
    SignalsHeld held;
    if (!zyp::begin_output(out)) g_error.store(errno);
    g_begun = 1;
  }
  if (g_error.load() != 0) return false;
  size_t t = g_tail.load();
  if (t != 0 && t == g_head.load()) {  // all written: start the buffer again
    g_tail.store(0);
    g_head.store(0);
    t = 0;
  }
  if (s.size() > kHold - t) {
    write_out();
    t = 0;
    if (s.size() > kHold) {
      SignalsHeld held;
      const int e = g_error.load() != 0 ? g_error.load() : put(s.data(), s.size());
      if (e != 0) g_error.store(e);
      return e == 0;
    }
  }
  std::memcpy(g_buf + t, s.data(), s.size());
  g_tail.store(t + s.size());  // the bytes are in place before a handler sees them
  return g_error.load() == 0;
}

// GMP ran out of memory and the process ends (coef/): what is held goes
// out, then the run's own pending lines; a run that never began leaves an
// old file as it was and removes one made here. Signal-safe.
[[maybe_unused]] void emit_at_exit(const char* p, size_t n) {
  const sigset_t s = handled_signals();
  sigprocmask(SIG_BLOCK, &s, nullptr);
  if (g_begun == 0) {
    if (g_made != nullptr) unlink(g_made);
    return;
  }
  write_held();
  if (n > 0 && g_error.load() == 0) put(p, n);
}

// ---- signals: a stop writes what is held and ends the run at once.

volatile std::sig_atomic_t g_line = 0;
char g_script[256];  // the script's name as messages show it
int g_json_fd = -1;  // the JSON export, which a stop ends with its last object
volatile std::sig_atomic_t g_json_begun = 0;  // it was emptied for this run

void put_number(char* buf, size_t& n, long v) {
  char d[24];
  int k = 0;
  do {
    d[k++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && k < 20);
  while (k > 0) buf[n++] = d[--k];
}

extern "C" void on_tick(int) {
  const int e = errno;
  write_held();
  errno = e;
}

extern "C" void on_stop(int sig) {
  // Only async-signal-safe calls: compose the line by hand, write, _exit.
  if (g_begun != 0) write_held();
  else if (g_made != nullptr) unlink(g_made);
  char buf[160];
  size_t n = 0;
  auto put = [&](const char* s) {
    while (*s != '\0' && n < sizeof buf - 24) buf[n++] = *s++;
  };
  put(zyp::cfg::kProgram);
  put(": ");
  put(g_script);
  put(":");
  if (g_line > 0) {
    put_number(buf, n, g_line);
    put(":");
  }
  put(sig == SIGINT ? " stopped by SIGINT" : sig == SIGHUP ? " stopped by SIGHUP" : " stopped by SIGTERM");
  put(g_line > 0 ? " in the command on this line" : " before the first command");
  buf[n++] = '\n';
  ssize_t w = write(STDERR_FILENO, buf, n);
  if (g_json_fd >= 0 && g_begun != 0) {
    // The exports are written with the stop signals held off, so the file
    // ends with a whole line here; one not yet written is emptied first.
    if (g_json_begun == 0 && ftruncate(g_json_fd, 0) != 0) _exit(128 + sig);
    n = 0;
    put("{\"end\":\"stopped\",\"program\":\"");
    put(zyp::cfg::kProgram);
    put(sig == SIGINT    ? "\",\"signal\":\"SIGINT\",\"line\":"
        : sig == SIGHUP  ? "\",\"signal\":\"SIGHUP\",\"line\":"
                         : "\",\"signal\":\"SIGTERM\",\"line\":");
    put_number(buf, n, g_line);
    put("}\n");
    w = write(g_json_fd, buf, n);
  }
  (void)w;
  _exit(128 + sig);
}

void install_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_stop;
  sa.sa_mask = handled_signals();  // no handler runs inside another
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = on_tick;
  sigaction(SIGALRM, &sa, nullptr);
  const itimerval tick{{0, 100000}, {0, 100000}};
  setitimer(ITIMER_REAL, &tick, nullptr);
  // A closed pipe and a file grown past its limit are write errors of the
  // output, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

// After the run: no more ticks, what is held written, and the signals held
// off for good, so that the exit status is the run's.
void end_output() {
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  write_out();
  const sigset_t s = handled_signals();
  sigprocmask(SIG_BLOCK, &s, nullptr);
}

int fail(const std::string& msg) {
  std::cerr << prog << ": " << msg << "\n";
  return 2;
}

// An export file (--json, --tex, --expr): each text the run hands over is
// written and flushed whole with the stop signals held off, so that a stop
// leaves whole objects only.
struct ExportFile {
  const char* option;
  std::string name;  // empty: not asked for
  zyp::OutputFile file;
  bool begun = false;  // emptied for this run (at its first write)
  int error = 0;
  // Each export write is whole lines, written at once with the handled
  // signals held off, so a stop never cuts one.
  zyp::OutputSink sink() {
    return [this](std::string_view s) {
      SignalsHeld held;
      if (error != 0) return false;
      if (!begun) {
        if (!zyp::begin_output(file)) error = errno != 0 ? errno : EIO;
        begun = true;
        if (this == g_json) g_json_begun = 1;
      }
      size_t done = 0;
      while (error == 0 && done < s.size()) {
        const ssize_t w = write(file.fd, s.data() + done, s.size() - done);
        if (w > 0) done += static_cast<size_t>(w);
        else if (!(w < 0 && errno == EINTR)) error = w < 0 ? errno : EIO;
      }
      return error == 0;
    };
  }
  static inline const ExportFile* g_json = nullptr;
};

}  // namespace

static int program_main(int argc, char** argv) {
  zyp::CommandLine cl;
  const std::string err = zyp::parse_command_line(argc, argv, cl);
  if (!err.empty()) {
    std::cerr << prog << ": " << err << "\n"
              << "Try '" << prog << " --help' for more information.\n";
    return 2;
  }
  if (cl.help || cl.version) {
    std::cout << (cl.help ? zyp::usage_text() : zyp::version_text());
    std::cout.flush();
    return std::cout ? 0 : 2;
  }

  const double need = zyp::table_bytes(cl.caps);
  const double have = static_cast<double>(sysconf(_SC_PHYS_PAGES)) *
                      static_cast<double>(sysconf(_SC_PAGE_SIZE));
  if (have > 0 && need > have)
    return fail("cannot allocate the tables for these capacities (" +
                std::to_string(static_cast<long long>(need / 1048576)) + " MiB; the machine has " +
                std::to_string(static_cast<long long>(have / 1048576)) + " MiB)");

  std::FILE* in = cl.script == "-" ? stdin : std::fopen(cl.script.c_str(), "rb");
  struct stat st {};
  if (in != nullptr && fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (in != stdin) std::fclose(in);
    in = nullptr;
    errno = EISDIR;
  }
  if (in == nullptr)
    return fail("cannot read input file " + zyp::shown_file(cl.script, false) + ": " +
                std::strerror(errno));
  ScriptReader reader(in);
  // Every output is checked against the script and the others, then
  // opened, not cut: an old file keeps its text until the run's first
  // output to it. The exports are opened before the output file, so that
  // an export that cannot be made leaves the output file as it was.
  ExportFile exports[] = {{"--json", cl.json, {}}, {"--tex", cl.tex, {}}, {"--expr", cl.expr, {}}};
  std::vector<std::string> outputs = {cl.output};
  for (const ExportFile& x : exports)
    if (!x.name.empty()) outputs.push_back(x.name);
  const std::string clash = zyp::check_outputs(cl.script, outputs);
  if (!clash.empty()) return fail(clash);
  for (ExportFile& x : exports) {
    if (x.name.empty()) continue;
    const std::string unmade = zyp::open_output(x.name, x.file, std::string(x.option) + " file");
    if (!unmade.empty()) {
      for (ExportFile& y : exports)
        if (y.file.fd >= 0) zyp::drop_output(y.file);
      return fail(unmade);
    }
  }
  if (exports[0].file.fd >= 0) {
    g_json_fd = exports[0].file.fd;
    ExportFile::g_json = &exports[0];
  }
  zyp::OutputFile out;
  const std::string unopened = zyp::open_output(cl.output, out);
  if (!unopened.empty()) {
    for (ExportFile& x : exports)
      if (x.file.fd >= 0) zyp::drop_output(x.file);
    return fail(unopened);
  }
  g_fd = out.fd;
  g_own = out.own;
  if (out.created) {
    g_made_name = out.name;
    g_made = g_made_name.c_str();
  }
  const std::string file = cl.script;  // as named: zypin, a path, or -
  std::snprintf(g_script, sizeof g_script, "%s", file.c_str());
  if constexpr (zyp::cfg::kBig) zyp::coef_exit_on_memory_failure(g_script, &g_line, emit_at_exit);

  install_handlers();
  zyp::RunOptions opt;
  opt.caps = cl.caps;
  opt.line_watch = &g_line;
  opt.source = [&reader](std::string& line) {
    write_out();  // the output so far is in the file while the script is awaited
    return reader.next(line);
  };
  opt.warnings = cl.warnings;
  opt.statements = cl.statements;
  if (exports[0].file.fd >= 0) opt.json_sink = exports[0].sink();
  if (exports[1].file.fd >= 0) opt.tex_sink = exports[1].sink();
  if (exports[2].file.fd >= 0) opt.expr_sink = exports[2].sink();
  opt.threads = cl.threads;
  opt.on_warning = [&file](const zyp::Warning& w) {
    const std::string l = prog + ": " + place(file, w.line, w.column) + " warning: " + w.text + "\n";
    std::fputs(l.c_str(), stderr);
  };
  opt.sink = [&out](std::string_view s) { return take(out, s); };
  zyp::RunResult r;
  try {
    r = zyp::run(std::string(), now, opt);
  } catch (const std::bad_alloc&) {
    end_output();
    if (g_begun == 0) {
      zyp::drop_output(out);
      for (ExportFile& x : exports)
        if (x.file.fd >= 0 && !x.begun) zyp::drop_output(x.file);
      return fail("out of memory for the script and the tables of these capacities");
    }
    return fail((g_line > 0 ? place(file, g_line, 0) : file + ":") +
                " out of memory during the run; the output is kept up to the command that was running");
  }
  end_output();
  if (g_begun == 0 && !zyp::begin_output(out)) g_error.store(errno);
  if (in != stdin) std::fclose(in);
  if (out.fd != STDOUT_FILENO && close(out.fd) != 0 && g_error.load() == 0) g_error.store(errno);
  g_json_fd = -1;
  for (ExportFile& x : exports) {
    if (x.file.fd < 0) continue;
    // A run that began and wrote nothing to an export leaves it empty.
    if (!x.begun && g_begun != 0 && !zyp::begin_output(x.file) && x.error == 0) x.error = errno;
    if (x.file.fd != STDOUT_FILENO && close(x.file.fd) != 0 && x.error == 0) x.error = errno;
    if (x.error != 0)
      return fail("cannot write " + std::string(x.option) + " file " + zyp::shown_file(x.name, true) +
                  ": " + std::strerror(x.error));
  }
  if (reader.error() != 0)
    return fail("cannot read input file " + zyp::shown_file(cl.script, false) + ": " +
                std::strerror(reader.error()));
  if (r.status == 2 || g_error.load() != 0)
    return fail("cannot write output file " + zyp::shown_file(cl.output, true) + ": " +
                std::strerror(g_error.load() != 0 ? g_error.load() : EIO));
  if (r.status == 1) std::cerr << zyp::report_summary(r, cl.caps, file);
  return r.status;
}

// Exit status: 0 normal end, 1 after a fatal report, 2 for the command
// line, files, lost output, capacities or other memory that cannot be had,
// 128 + signal when stopped (SIGHUP, SIGINT, SIGTERM).
int main(int argc, char** argv) {
  try {
    return program_main(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the run (the script text, the command line):
    // a message that needs no memory of its own. An output the run never
    // began is left as it was.
    if (g_begun != 0) end_output();
    else if (g_made != nullptr) unlink(g_made);
    std::fputs(zyp::cfg::kProgram, stderr);
    std::fputs(": out of memory\n", stderr);
    return 2;
  }
}
