// Fault injection over whole runs: the fault copy of this build's program
// (see inject.cpp) runs a few scripts that together use every command,
// first to count the run's allocations and output writes, then once for
// each k with the k-th allocation failing, and once for each k with the
// k-th output write failing (as a full disk: half its bytes, then ENOSPC
// from there on; and as a passing fault: EIO, nothing written, later writes
// pass). Every run starts with an output file of known content and must
//  - end by exit, not by a signal, with no sanitizer report (leaks
//    included: the children run with detect_leaks=1 in a sanitizer build);
//  - exit with 2 and say why on standard error, every line of it beginning
//    with the program's name (a write fault: "cannot write output file");
//    or survive the fault: the same status, output and messages as without it;
//  - leave the output file as it was, or hold the beginning of the normal
//    output up to a whole line (an empty file only after a write fault:
//    the run had begun); and leave no other file behind.
//
// The scripts (tests/golden, one fixture here):
//   t7-deriv-subst-loop  order, maxe, def, the derivative, di, s ... for ...
//                        in, lab, if, goto, compute +, print, form
//   ctl-nested           proc, call, ret (also from an if), goto
//   t1-np3-batches       np, flush (two batches), a def of many lines, del
//   run-settings         nb, ndump, dump, and a fatal report with its dump
//   tay-star             taylor =, taylor, taylor*
//   cmp-ex               ex, ex3, ex9, extract
//   store-registry       count, redefinitions, del, dump
//   cmp-basic            compute copy, +, -, *
//   cmp-recip            compute / of series
//   cmp-pow              compute ^ (whole, negative, fractional), nb
//   t8-zhook-name        z, and the report of an order after a name
//   big-coefs.zyp        coefficients beyond 125 bits: GMP's integers in
//                        zypbig (zyprat stops on its overflow report)
//
// CI runs a sample of the k of each script and mode: all of them when
// there are at most 100, else the first 40, the last 20 and about 40
// evenly between (under the sanitizers: 30 runs, 12 + 6 + 12). The counts
// are small: 63 to 153 allocations and 2 to 8 output writes a run (the
// program holds its output in a buffer and writes it in few calls).
// ZYP_FAULT_FULL=1 runs every k; ZYP_FAULT_JOBS=n runs n programs at a time
// (2 by default). The tests carry the CTest label "fault":
//   ZYP_FAULT_FULL=1 ZYP_FAULT_JOBS=4 ctest -L fault
//
// Figures, on 4 cores of a shared machine, dynamically linked programs:
//   full sweep, RelWithDebInfo: 4776 runs (rat 1411, real 1621, big 1744),
//     20 s with 4 jobs, every run ended by exit 2 or survived; no fault;
//   before the kept-output, whole-line and GMP-hook changes the same sweep
//     (static build) found 520 runs a program that left an old output
//     empty, about 370 a program that ended the output inside a line, and
//     191 zypbig runs ended by SIGABRT in GMP;
//   the CI sample with 2 jobs, the three tests one after the other: 10 s
//     RelWithDebInfo, 46 s under the sanitizers.
// Runs that survive their fault (the same status, output and messages)
// are the C library's and the C++ library's own allocations that have a
// way out: the stdio buffers of the script and the output (the stream
// goes unbuffered), the time zone data (the clock reads UTC) and the
// temporary buffer of std::stable_sort (it sorts in place). GMP's
// allocations are counted through the memory functions zypbig installs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support.h"
#include "text_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
const std::string kProg = zyp::cfg::kProgram;
const std::string kKnown = "the output of an earlier run, kept unless this run begins\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Script {
  std::string name;
  fs::path path;
};

std::vector<Script> scripts() {
  std::vector<Script> v;
  for (const char* g : {"t7-deriv-subst-loop", "ctl-nested", "t1-np3-batches", "run-settings",
                        "tay-star", "cmp-ex", "store-registry", "cmp-basic", "cmp-recip",
                        "cmp-pow", "t8-zhook-name"})
    v.push_back({g, fs::path(ZYP_GOLDEN_DIR) / g / "zypin"});
  v.push_back({"big-coefs.zyp", fs::path(ZYP_FAULT_SCRIPTS) / "big-coefs.zyp"});
  return v;
}

enum class Mode { alloc, write_full, write_once };
const char* mode_name(Mode m) {
  return m == Mode::alloc ? "allocation" : m == Mode::write_full ? "write (disk full)"
                                                                 : "write (EIO once)";
}

// One run of the program: how it ended and what it left.
struct Outcome {
  bool signaled = false;
  int sig = 0;
  int status = -1;
  std::string err, out;
  std::vector<std::string> left;  // other files in the folder afterwards
  long allocs = -1, writes = -1;
  bool fired = false;
};

bool g_leaks = kSanitized;  // LeakSanitizer works here (checked on the first run)

// Runs the program on `script` in `dir` with the output file "out" holding
// kKnown; `fault` is the environment setting of the fault ("" none).
Outcome run_once(const fs::path& dir, const fs::path& script, const std::string& fault) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  std::ofstream(dir / "out", std::ios::binary) << kKnown;

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string s = *e;
    if (s.rfind("ZYP_FAULT_", 0) != 0 && s.rfind("ASAN_OPTIONS=", 0) != 0 &&
        s.rfind("UBSAN_OPTIONS=", 0) != 0)
      env.push_back(s);
  }
  env.push_back("ZYP_FAULT_COUNT=" + (dir / ".count").string());
  if (!fault.empty()) {
    const size_t sp = fault.find(' ');
    env.push_back(fault.substr(0, sp));
    if (sp != std::string::npos) env.push_back(fault.substr(sp + 1));
  }
  env.push_back(std::string("ASAN_OPTIONS=exitcode=86:detect_leaks=") + (g_leaks ? "1" : "0"));
  env.push_back("UBSAN_OPTIONS=print_stacktrace=1:exitcode=87");
  std::vector<std::string> args = {ZYP_FAULT_PROGRAM, script.string(), "-o",
                                   (dir / "out").string()};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  const std::string so = (dir / ".stdout").string(), se = (dir / ".stderr").string();
  posix_spawn_file_actions_addopen(&fa, 1, so.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, se.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Outcome r;
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    r.err = std::string("cannot start the program: ") + std::strerror(rc);
    return r;
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  r.signaled = WIFSIGNALED(st);
  r.sig = r.signaled ? WTERMSIG(st) : 0;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = zyptest::read_file(se);
  r.out = zyptest::read_file((dir / "out").string());
  std::ifstream c(dir / ".count");
  int fired = 0;
  if (c >> r.allocs >> r.writes >> fired) r.fired = fired != 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n != "out" && n != ".stdout" && n != ".stderr" && n != ".count") r.left.push_back(n);
  }
  return r;
}

std::vector<std::string> lines(const std::string& s) { return zyptest::lines_of(s); }

std::string first_line(const std::string& s) {
  const std::string l = s.substr(0, s.find('\n'));
  return l.size() > 160 ? l.substr(0, 160) + "..." : l;
}

// The line of `err` that a sanitizer wrote, or "".
std::string sanitizer_line(const std::string& err) {
  for (const std::string& l : lines(err))
    if (l.find("Sanitizer") != std::string::npos || l.find("runtime error:") != std::string::npos)
      return l;
  return "";
}

struct Verdict {
  std::string cls;     // "" when the run ended as it should
  std::string detail;  // what it did
  bool survived = false;
};

Verdict judge(const Outcome& r, const Outcome& ref, Mode m) {
  auto fault = [](std::string cls, std::string detail) { return Verdict{cls, detail, false}; };
  if (r.signaled)
    return fault("killed by signal " + std::to_string(r.sig) + " (" + strsignal(r.sig) + ")",
                 "standard error: " + first_line(r.err));
  if (const std::string s = sanitizer_line(r.err); !s.empty()) return fault("sanitizer report", s);
  if (!r.fired)
    return fault("the fault was not reached", "the run made " + std::to_string(r.allocs) +
                                                  " allocations and " + std::to_string(r.writes) +
                                                  " writes, the counting run as many");
  const std::string out = zyptest::mask_clock(r.out), want = zyptest::mask_clock(ref.out);
  if (r.status == ref.status && out == want && r.err == ref.err && r.left.empty())
    return Verdict{"", "", true};
  if (r.status != 2)
    return fault("exit status " + std::to_string(r.status), "standard error: " + first_line(r.err));
  if (r.err.empty()) return fault("no message on standard error", "");
  for (const std::string& l : lines(r.err))
    if (l.rfind(kProg + ": ", 0) != 0)
      return fault("a line on standard error without the program's name", l);
  if (m != Mode::alloc && r.err.find("cannot write output file") == std::string::npos)
    return fault("a write failure told otherwise", first_line(r.err));
  if (!r.left.empty()) return fault("a file left behind", r.left.front());
  if (r.out != kKnown) {
    if (r.out.empty() && m == Mode::alloc)
      return fault("the earlier output is lost (the file is empty)", first_line(r.err));
    if (!r.out.empty() && r.out.back() != '\n') {
      const size_t b = r.out.rfind('\n');
      return fault("the output ends inside a line",
                   std::to_string(r.out.size()) + " bytes, last line \"" +
                       r.out.substr(b == std::string::npos ? 0 : b + 1) + "\"");
    }
    const auto got = lines(out), all = lines(want);
    if (r.out.rfind(kKnown, 0) == 0 && r.out != kKnown)
      return fault("the output follows the earlier output", first_line(r.out.substr(kKnown.size())));
    for (size_t i = 0; i < got.size(); ++i)
      if (i >= all.size() || got[i] != all[i])
        return fault("the output is not the beginning of the normal output",
                     "line " + std::to_string(i + 1) + ": \"" + got[i] + "\"");
  }
  return {};
}

// The k to run of 1..n: all of them in the full sweep or when few, else
// the first 40%, the last 20% and one in every m between, about `budget`
// runs (100; 30 under the sanitizers, whose runs cost ten times as much).
std::vector<long> sample(long n, bool full) {
  const long budget = kSanitized ? 30 : 100;
  const long head = budget * 2 / 5, tail = budget / 5, mid = budget - head - tail;
  std::vector<long> v;
  if (full || n <= budget) {
    for (long k = 1; k <= n; ++k) v.push_back(k);
    return v;
  }
  const long m = (n - head - tail + mid - 1) / mid;
  for (long k = 1; k <= n; ++k)
    if (k <= head || k > n - tail || (k - head) % m == 0) v.push_back(k);
  return v;
}

bool full_sweep() {
  const char* f = std::getenv("ZYP_FAULT_FULL");
  return f != nullptr && *f != '\0' && std::string(f) != "0";
}

unsigned jobs() {
  const char* j = std::getenv("ZYP_FAULT_JOBS");
  const long n = j == nullptr ? 2 : std::strtol(j, nullptr, 10);
  return static_cast<unsigned>(std::clamp(n, 1L, 64L));
}

class Fault : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(ZYP_FAULT_PROGRAM)) GTEST_SKIP() << "not built: " << ZYP_FAULT_PROGRAM;
    root_ = fs::temp_directory_path() /
            ("zyp-fault-" + std::to_string(::getpid()) + "-" + zyptest::build_name());
    fs::remove_all(root_);
    for (unsigned j = 0; j <= jobs(); ++j) fs::create_directories(root_ / std::to_string(j));
  }
  void TearDown() override { fs::remove_all(root_); }

  // The run without a fault, checked; its counts give the range of k.
  Outcome reference(const Script& s) {
    Outcome ref = run_once(root_ / "0", s.path, "");
    if (g_leaks && ref.err.find("LeakSanitizer has encountered a fatal error") != std::string::npos) {
      std::printf("LeakSanitizer does not work here: leaks are not checked\n");
      g_leaks = false;
      ref = run_once(root_ / "0", s.path, "");
    }
    EXPECT_FALSE(ref.signaled) << s.name << ": " << ref.err;
    EXPECT_TRUE(ref.status == 0 || ref.status == 1) << s.name << ": " << ref.status << " " << ref.err;
    EXPECT_EQ(sanitizer_line(ref.err), "") << s.name;
    EXPECT_GT(ref.allocs, 0) << s.name << ": the program counts nothing (not the fault copy?)";
    return ref;
  }

  // Every k of the sample in `mode`, `jobs()` runs at a time; a summary
  // line, and one failure for each kind of fault with the k that show it.
  void sweep(const Script& s, const Outcome& ref, Mode mode, long n) {
    const std::vector<long> ks = sample(n, full_sweep());
    std::vector<Outcome> runs(ks.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned j = 1; j <= jobs(); ++j)
      pool.emplace_back([&, j] {
        for (size_t i; (i = next++) < ks.size();) {
          const std::string k = std::to_string(ks[i]);
          const std::string f = mode == Mode::alloc        ? "ZYP_FAULT_ALLOC=" + k
                                : mode == Mode::write_full ? "ZYP_FAULT_WRITE=" + k
                                    : "ZYP_FAULT_WRITE=" + k + " ZYP_FAULT_WRITE_ONCE=1";
          runs[i] = run_once(root_ / std::to_string(j), s.path, f);
        }
      });
    for (auto& t : pool) t.join();

    int exit2 = 0;
    std::vector<long> survived;
    std::map<std::string, std::pair<std::vector<long>, std::string>> faults;
    for (size_t i = 0; i < ks.size(); ++i) {
      const Verdict v = judge(runs[i], ref, mode);
      if (v.survived) {
        survived.push_back(ks[i]);
      } else if (v.cls.empty()) {
        ++exit2;
      } else {
        auto& f = faults[v.cls];
        if (f.first.empty()) f.second = v.detail;
        f.first.push_back(ks[i]);
      }
    }
    auto list = [](const std::vector<long>& v) {
      std::string s;
      for (size_t i = 0; i < v.size() && i < 12; ++i) s += (i ? " " : "") + std::to_string(v[i]);
      if (v.size() > 12) s += " ...";
      return s;
    };
    std::printf("%s %-20s %-18s k 1-%ld, %zu runs: %d exit 2, %zu survived%s%s, %zu kinds of fault\n",
                kProg.c_str(), s.name.c_str(), mode_name(mode), n, ks.size(), exit2,
                survived.size(), survived.empty() ? "" : " (k ", 
                survived.empty() ? "" : (list(survived) + ")").c_str(), faults.size());
    for (const auto& [cls, f] : faults)
      ADD_FAILURE() << kProg << " " << s.name << ", " << mode_name(mode) << " fault: " << cls
                    << "\n  at k = " << list(f.first) << " (" << f.first.size() << " of "
                    << ks.size() << " runs)\n  first: " << f.second;
  }

  fs::path root_;
};

TEST_F(Fault, EveryAllocationFailsInTurn) {
  for (const Script& s : scripts()) {
    const Outcome ref = reference(s);
    if (ref.allocs > 0) sweep(s, ref, Mode::alloc, ref.allocs);
  }
}

TEST_F(Fault, EveryOutputWriteFailsInTurn) {
  for (const Script& s : scripts()) {
    const Outcome ref = reference(s);
    if (ref.writes > 0) {
      sweep(s, ref, Mode::write_full, ref.writes);
      sweep(s, ref, Mode::write_once, ref.writes);
    }
  }
}

}  // namespace
