// Program entry: the command line, the script and output files, and the
// signals that stop a run. Everything else is the run (zyp::run).
#include <sys/stat.h>
#include <unistd.h>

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

// The name of a file as messages show it.
std::string shown(const std::string& name, bool output) {
  if (name == "-") return output ? "standard output" : "standard input";
  return "\"" + name + "\"";
}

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

// ---- signals: the run is stopped at once; what was written stays.

volatile std::sig_atomic_t g_line = 0;
char g_script[256];  // the script's name as messages show it
int g_json_fd = -1;  // the JSON export, which a stop ends with its last object

void put_number(char* buf, size_t& n, long v) {
  char d[24];
  int k = 0;
  do {
    d[k++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0 && k < 20);
  while (k > 0) buf[n++] = d[--k];
}

extern "C" void on_stop(int sig) {
  // Only async-signal-safe calls: compose the line by hand, write, _exit.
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
  put(sig == SIGINT ? " stopped by SIGINT" : " stopped by SIGTERM");
  put(g_line > 0 ? " in the command on this line" : " before the first command");
  buf[n++] = '\n';
  ssize_t w = write(STDERR_FILENO, buf, n);
  if (g_json_fd >= 0) {
    // The exports are written with the stop signals held off, so the file
    // ends with a whole line here.
    n = 0;
    put("{\"end\":\"stopped\",\"program\":\"");
    put(zyp::cfg::kProgram);
    put(sig == SIGINT ? "\",\"signal\":\"SIGINT\",\"line\":" : "\",\"signal\":\"SIGTERM\",\"line\":");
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
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // A closed pipe is a write error of the output, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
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
  std::FILE* f = nullptr;
  int error = 0;
  zyp::OutputSink sink() {
    return [this](std::string_view s) {
      sigset_t stops, old;
      sigemptyset(&stops);
      sigaddset(&stops, SIGINT);
      sigaddset(&stops, SIGTERM);
      sigprocmask(SIG_BLOCK, &stops, &old);
      const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size() && std::fflush(f) == 0;
      if (!ok && error == 0) error = errno != 0 ? errno : EIO;
      sigprocmask(SIG_SETMASK, &old, nullptr);
      return ok;
    };
  }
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
    return fail("cannot read input file " + shown(cl.script, false) + ": " +
                std::strerror(errno));
  ScriptReader reader(in);
  // ---- the exports, opened like the output file (before it, so that an
  // export that cannot be made leaves the output file as it was)
  ExportFile exports[] = {{"--json", cl.json}, {"--tex", cl.tex}, {"--expr", cl.expr}};
  for (ExportFile& x : exports) {
    if (x.name.empty()) continue;
    x.f = x.name == "-" ? stdout : std::fopen(x.name.c_str(), "wb");
    if (x.f == nullptr)
      return fail("cannot create " + std::string(x.option) + " file " + shown(x.name, true) + ": " +
                  std::strerror(errno));
  }
  if (exports[0].f != nullptr) g_json_fd = fileno(exports[0].f);
  std::FILE* out = cl.output == "-" ? stdout : std::fopen(cl.output.c_str(), "wb");
  if (out == nullptr)
    return fail("cannot create output file " + shown(cl.output, true) + ": " +
                std::strerror(errno));
  const std::string file = cl.script;  // as named: zypin, a path, or -
  std::snprintf(g_script, sizeof g_script, "%s", file.c_str());

  install_handlers();
  int write_errno = 0;
  zyp::RunOptions opt;
  opt.caps = cl.caps;
  opt.line_watch = &g_line;
  opt.source = [&reader](std::string& line) { return reader.next(line); };
  opt.warnings = cl.warnings;
  opt.statements = cl.statements;
  if (exports[0].f != nullptr) opt.json_sink = exports[0].sink();
  if (exports[1].f != nullptr) opt.tex_sink = exports[1].sink();
  if (exports[2].f != nullptr) opt.expr_sink = exports[2].sink();
  opt.on_warning = [&file](const zyp::Warning& w) {
    const std::string l = prog + ": " + place(file, w.line, w.column) + " warning: " + w.text + "\n";
    std::fputs(l.c_str(), stderr);
  };
  opt.sink = [&](std::string_view s) {
    if (std::fwrite(s.data(), 1, s.size(), out) != s.size() || std::fflush(out) != 0) {
      write_errno = errno;
      return false;
    }
    return true;
  };
  zyp::RunResult r;
  bool wrote = false;  // the run has written output
  opt.sink = [&wrote, sink = opt.sink](std::string_view s) {
    wrote = true;
    return sink(s);
  };
  try {
    r = zyp::run(std::string(), now, opt);
  } catch (const std::bad_alloc&) {
    if (!wrote) return fail("out of memory for the script and the tables of these capacities");
    return fail("out of memory during the run; the output is kept up to the command that was running");
  }
  if (in != stdin) std::fclose(in);
  g_json_fd = -1;
  for (ExportFile& x : exports) {
    if (x.f == nullptr) continue;
    const bool shut = x.f == stdout ? std::fflush(x.f) == 0 : std::fclose(x.f) == 0;
    if (!shut && x.error == 0) x.error = errno != 0 ? errno : EIO;
    if (x.error != 0)
      return fail("cannot write " + std::string(x.option) + " file " + shown(x.name, true) + ": " +
                  std::strerror(x.error));
  }
  const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
  if (reader.error() != 0)
    return fail("cannot read input file " + shown(cl.script, false) + ": " +
                std::strerror(reader.error()));
  if (r.status == 2 || !closed) {
    if (write_errno == 0) write_errno = errno;
    return fail("cannot write output file " + shown(cl.output, true) + ": " +
                std::strerror(write_errno));
  }
  if (r.status == 1) std::cerr << zyp::report_summary(r, cl.caps, file);
  return r.status;
}

// Exit status: 0 normal end, 1 after a fatal report, 2 for the command
// line, files, lost output, capacities or other memory that cannot be had,
// 128 + signal when stopped.
int main(int argc, char** argv) {
  try {
    return program_main(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the run (the script text, the command line):
    // a message that needs no memory of its own.
    std::fputs(zyp::cfg::kProgram, stderr);
    std::fputs(": out of memory\n", stderr);
    return 2;
  }
}
