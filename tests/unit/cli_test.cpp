// The program around a run: its command line, files, standard-error lines,
// exit statuses, capacities chosen at run time, output written as the run
// goes, write failures and signals.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "support.h"
#include "text_file.h"

namespace {

namespace fs = std::filesystem;
constexpr bool kReal = zyp::cfg::kReal;
const std::string kLead = zyp::cfg::kLead;
const std::string kProg = zyp::cfg::kProgram;
using zyptest::lines_of;

// ------------------------------------------------------------ parsing

std::string parse(std::vector<std::string> args, zyp::CommandLine& cl) {
  args.insert(args.begin(), kProg);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return zyp::parse_command_line(static_cast<int>(args.size()), argv.data(), cl);
}

TEST(CommandLine, Parses) {
  struct Case {
    std::vector<std::string> args;
    std::string script, output;
    int nterm, ntot;
  };
  const int T = zyp::kDefaultCaps.nterm, F = zyp::kDefaultCaps.ntot;
  const std::vector<Case> cases = {
      {{}, "zypin", "zypout", T, F},
      {{"run.zyp"}, "run.zyp", "-", T, F},
      {{"-"}, "-", "-", T, F},
      {{"-o", "res", "run.zyp"}, "run.zyp", "res", T, F},
      {{"--output=res"}, "zypin", "res", T, F},
      {{"-o", "-"}, "zypin", "-", T, F},
      {{"--nterm", "10000000", "--ntot=100000000"}, "zypin", "zypout", 10000000, 100000000},
      {{"run.zyp", "--nterm=7"}, "run.zyp", "-", 7, F},   // options after the script
      {{"--", "-o"}, "-o", "-", T, F},                     // a script named like an option
  };
  for (const auto& c : cases) {
    zyp::CommandLine cl;
    EXPECT_EQ(parse(c.args, cl), "") << c.args.size();
    EXPECT_EQ(cl.script, c.script);
    EXPECT_EQ(cl.output, c.output);
    EXPECT_EQ(cl.caps.nterm, c.nterm);
    EXPECT_EQ(cl.caps.ntot, c.ntot);
  }
  zyp::CommandLine cl;
  EXPECT_EQ(parse({"--nvar=300", "--ninch=9", "--ninl=4", "--nlab=5", "--nder=6"}, cl), "");
  EXPECT_EQ(cl.caps.nvar, 300);
  EXPECT_EQ(cl.caps.ninch, 9);
  EXPECT_EQ(cl.caps.ninl, 4);
  EXPECT_EQ(cl.caps.nlab, 5);
  EXPECT_EQ(cl.caps.nder, 6);
}

TEST(CommandLine, ExportOptions) {
  zyp::CommandLine cl;
  EXPECT_EQ(parse({"--json", "a.json", "--tex=a.tex", "--expr", "a.gp", "--statements=c"}, cl), "");
  EXPECT_EQ(cl.json, "a.json");
  EXPECT_EQ(cl.tex, "a.tex");
  EXPECT_EQ(cl.expr, "a.gp");
  EXPECT_EQ(cl.statements, zyp::StmtForm::c);
  for (const auto& [f, want] : {std::pair{"fixed", zyp::StmtForm::fixed}, {"f90", zyp::StmtForm::f90}}) {
    EXPECT_EQ(parse({std::string("--statements=") + f}, cl), "");
    EXPECT_EQ(cl.statements, want);
  }
}

TEST(CommandLine, Refuses) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-q"}, "unknown option '-q'"},
      {{"--nterm"}, "option '--nterm' needs a value"},
      {{"-o"}, "option '-o' needs a value"},
      {{"--nterm=abc"}, "invalid value 'abc' for --nterm"},
      {{"--nterm=-5"}, "invalid value '-5' for --nterm"},
      {{"--nterm=1"}, "invalid value '1' for --nterm"},
      {{"--ntot=12x"}, "invalid value '12x' for --ntot"},
      {{"--ntot=99999999999"}, "invalid value '99999999999' for --ntot"},
      {{"--nlab="}, "invalid value '' for --nlab"},
      {{"a", "b"}, "only one script may be named"},
      {{"--statements=f77"}, "invalid value 'f77' for --statements (fixed, f90 or c)"},
      {{"--statements"}, "option '--statements' needs a value"},
      {{"--json="}, "option '--json' needs a file name"},
      {{"--tex"}, "option '--tex' needs a value"},
  };
  for (const auto& [args, want] : cases) {
    zyp::CommandLine cl;
    const std::string e = parse(args, cl);
    EXPECT_EQ(e.substr(0, want.size()), want) << args[0];
  }
}

// The thread count: --threads wins over ZYP_THREADS, either is checked;
// neither leaves 0 (the run takes the cores the process may use).
TEST(CommandLine, ThreadCount) {
  struct Case {
    std::vector<std::string> args;
    const char* env;  // ZYP_THREADS (nullptr: unset)
    int threads;      // -1: refused
    std::string error = "";
  };
  const std::vector<Case> cases = {
      {{}, nullptr, 0},
      {{"--threads=3"}, nullptr, 3},
      {{"--threads", "1024"}, nullptr, 1024},
      {{}, "5", 5},
      {{}, "", 0},
      {{"--threads=2"}, "junk", 2},
      {{"--threads=0"}, nullptr, -1, "invalid value '0' for --threads"},
      {{"--threads=1025"}, nullptr, -1, "invalid value '1025' for --threads"},
      {{"--threads=2x"}, nullptr, -1, "invalid value '2x' for --threads"},
      {{"--threads"}, nullptr, -1, "option '--threads' needs a value"},
      {{}, "-1", -1, "invalid value '-1' in ZYP_THREADS"},
      {{}, "0", -1, "invalid value '0' in ZYP_THREADS"},
  };
  for (const Case& c : cases) {
    if (c.env) setenv("ZYP_THREADS", c.env, 1);
    else unsetenv("ZYP_THREADS");
    zyp::CommandLine cl;
    const std::string e = parse(c.args, cl);
    const std::string at = std::string("env ") + (c.env ? c.env : "unset") + ", " +
                           std::to_string(c.args.size()) + " arguments";
    if (c.threads < 0) {
      EXPECT_EQ(e.substr(0, c.error.size()), c.error) << at;
    } else {
      EXPECT_EQ(e, "") << at;
      EXPECT_EQ(cl.threads, c.threads) << at;
    }
  }
  unsetenv("ZYP_THREADS");
}

// ------------------------------------------------------------ the program

// The program of this build, next to the test binary in the build folder.
fs::path program() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return self.parent_path() / kProg;
}

struct Outcome {
  int status = -1;
  std::string out, err;        // standard output and error
  std::set<std::string> files; // files in the folder afterwards
};

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    prog_ = program();
    if (prog_.empty() || !fs::exists(prog_)) GTEST_SKIP() << "program not built: " << prog_;
    dir_ = fs::temp_directory_path() /
           ("zyp-cli-" + std::to_string(::getpid()) + "-" + zyptest::build_name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void put(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  // Runs the program in the folder with `args` (shell words) and standard
  // input from `in` (a file of the folder, or /dev/null).
  Outcome run(const std::string& args, const std::string& in = "/dev/null") {
    Outcome o;
    const std::string cmd = "cd '" + dir_.string() + "' && '" + prog_.string() + "' " + args +
                            " <" + in + " >.stdout 2>.stderr";
    const int rc = std::system(cmd.c_str());
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.out = zyptest::read_file(dir_ / ".stdout");
    o.err = zyptest::read_file(dir_ / ".stderr");
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (n != ".stdout" && n != ".stderr") o.files.insert(n);
    }
    return o;
  }

  // Starts the program in the folder (standard error to .stderr), waits
  // until `file` holds `bytes`, stops it with `sig` and returns its wait
  // status.
  int stop_after(const char* option, const char* value, const std::string& file, uintmax_t bytes, int sig) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(99);
      if (!freopen(".stderr", "w", stderr)) _exit(99);
      execl(prog_.c_str(), prog_.c_str(), option, value, static_cast<char*>(nullptr));
      _exit(99);
    }
    int st = 0;
    for (int i = 0; i < 1000 && (!fs::exists(dir_ / file) || fs::file_size(dir_ / file) < bytes); ++i) {
      if (waitpid(pid, &st, WNOHANG) != 0) {
        ADD_FAILURE() << "the run ended by itself";
        return st;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, sig);
    waitpid(pid, &st, 0);
    return st;
  }

  fs::path prog_, dir_;
};

const std::string kTry = "Try '" + kProg + " --help' for more information.\n";

TEST_F(Program, HelpVersionAndErrorsTouchNoFile) {
  put("zypin", "end input\n");
  struct Case {
    std::string args;
    int status;
    std::string out_starts, err;
  };
  const std::vector<Case> cases = {
      {"--help", 0, "Usage: " + kProg + " [OPTION]... [SCRIPT]\n", ""},
      {"-h", 0, "Usage: ", ""},
      {"--version", 0, kProg + " (zyp) ", ""},
      {"-V", 0, kProg + " (zyp) ", ""},
      {"--bogus", 2, "", kProg + ": unknown option '--bogus'\n" + kTry},
      {"--nterm x", 2, "", kProg + ": invalid value 'x' for --nterm (a whole number from 2 to 1073741824)\n" + kTry},
      {"zypin other", 2, "", kProg + ": only one script may be named (also given: 'other')\n" + kTry},
      {"--ntot 1073741824 --nterm 1073741824", 2, "", ""},  // more than the machine has
  };
  for (const auto& c : cases) {
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, c.status) << c.args;
    EXPECT_EQ(o.out.substr(0, c.out_starts.size()), c.out_starts) << c.args;
    if (!c.err.empty()) {
      EXPECT_EQ(o.err, c.err) << c.args;
    }
    if (c.status == 2) {
      EXPECT_FALSE(o.err.empty()) << c.args;
    }
    EXPECT_EQ(o.files, std::set<std::string>{"zypin"}) << c.args;
  }
  // --help names every option and the exit statuses; --version the defaults.
  const std::string help = run("--help").out;
  for (const char* w : {"--output", "--nterm", "--ntot", "--nvar", "--ninch", "--ninl", "--nlab",
                        "--nder", "--help", "--version", "Exit status", "130"})
    EXPECT_NE(help.find(w), std::string::npos) << w;
  EXPECT_NE(run("--version").out.find("--nterm=" + std::to_string(zyp::kDefaultCaps.nterm)),
            std::string::npos);
}

TEST_F(Program, ScriptAndOutputFiles) {
  // No input file, or one that cannot be read: a message, no output file.
  Outcome o = run("");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, kProg + ": cannot read input file \"zypin\": No such file or directory\n");
  EXPECT_EQ(o.files, std::set<std::string>{});
  fs::create_directory(dir_ / "zypin");
  o = run("");
  EXPECT_EQ(o.err, kProg + ": cannot read input file \"zypin\": Is a directory\n");
  fs::remove(dir_ / "zypin");
  o = run("nosuch.zyp");
  EXPECT_EQ(o.err, kProg + ": cannot read input file \"nosuch.zyp\": No such file or directory\n");

  // An output file that cannot be created.
  put("zypin", "end input\n");
  fs::create_directory(dir_ / "zypout");
  o = run("");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, kProg + ": cannot create output file \"zypout\": Is a directory\n");
  fs::remove(dir_ / "zypout");

  // The default: zypin to zypout (an old zypout is replaced).
  put("zypout", std::string(5000, 'o'));
  o = run("");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "");
  const std::string want = zyptest::read_file(dir_ / "zypout");
  auto v = lines_of(want);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_EQ(v[0].rfind(" job run  ", 0), 0u);
  EXPECT_EQ(v[4], kLead + "end input");
  EXPECT_EQ(v[8].rfind(" time used=", 0), 0u);

  // A named script writes to standard output; "-" reads standard input;
  // -o names the output file, "-o -" standard output.
  fs::remove(dir_ / "zypout");
  put("run.zyp", "end input\n");
  auto masked = [](const std::string& s) { return zyptest::mask_clock(s); };
  const struct {
    std::string args, in, file;  // file: where the output is ("" standard output)
  } forms[] = {{"run.zyp", "/dev/null", ""},
               {"-", "run.zyp", ""},
               {"-o res run.zyp", "/dev/null", "res"},
               {"--output=res2 -", "run.zyp", "res2"},
               {"-o -", "/dev/null", ""}};
  for (const auto& f : forms) {
    o = run(f.args, f.in);
    EXPECT_EQ(o.status, 0) << f.args;
    const std::string got = f.file.empty() ? o.out : zyptest::read_file(dir_ / f.file);
    EXPECT_EQ(masked(got), masked(want)) << f.args;
    EXPECT_EQ(o.files.count("zypout"), 0u) << f.args;
  }
}

// The exports are written beside zypout, which stays as it is without them;
// an export file that cannot be made is one line and status 2 before the
// run, and leaves no output file.
TEST_F(Program, ExportFiles) {
  put("zypin", "order e x\nmaxe = 2\ndef f\n1\ne x\n\nprint f\nform f\nend input\n");
  Outcome o = run("");
  ASSERT_EQ(o.status, 0);
  const std::string plain = zyptest::mask_clock(zyptest::read_file(dir_ / "zypout"));
  fs::remove(dir_ / "zypout");
  o = run("--json=r.json --tex r.tex --expr r.gp");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(zyptest::mask_clock(zyptest::read_file(dir_ / "zypout")), plain);
  const auto json = lines_of(zyptest::read_file(dir_ / "r.json"));
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0].rfind("{\"program\":\"" + kProg + "\",\"line\":7,\"name\":\"f\"", 0), 0u) << json[0];
  EXPECT_EQ(json[1], "{\"end\":\"normal\",\"program\":\"" + kProg + "\",\"lines\":9}");
  EXPECT_EQ(zyptest::read_file(dir_ / "r.gp"), kReal ? "f = 1.0 + e*x;\n" : "f = 1 + e*x;\n");
  EXPECT_NE(zyptest::read_file(dir_ / "r.tex").find("f &= 1 \\\\\n&\\quad + e x + O(e^{3})"), std::string::npos);
  o = run("--statements=f90 -o f90out");
  EXPECT_NE(zyptest::read_file(dir_ / "f90out").find("\nf = 1.D0 &\n    + e*x\n"), std::string::npos);

  fs::remove(dir_ / "zypout");
  for (const char* opt : {"--json", "--tex", "--expr"}) {
    o = run(std::string(opt) + " nodir/x");
    EXPECT_EQ(o.status, 2) << opt;
    EXPECT_EQ(o.err, kProg + ": cannot create " + opt + " file \"nodir/x\": No such file or directory\n");
    EXPECT_EQ(o.files.count("zypout"), 0u) << opt;
  }
}

// A stop leaves the JSON export whole lines only, the last telling where
// the run was stopped.
TEST_F(Program, SignalLeavesTheJsonWhole) {
  put("zypin", "order x\ndef f = x\nlab a\nprint f\ngoto a\nend input\n");
  const int st = stop_after("--json", "r.json", "r.json", 100000, SIGTERM);
  EXPECT_EQ(WEXITSTATUS(st), 128 + SIGTERM);
  const std::string json = zyptest::read_file(dir_ / "r.json");
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(json.back(), '\n');
  const auto lines = lines_of(json);
  ASSERT_GT(lines.size(), 100u);
  const std::string print = "{\"program\":\"" + kProg + "\",\"line\":4,\"name\":\"f\"";
  for (size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i].rfind(print, 0), 0u) << lines[i];
  EXPECT_EQ(lines.back().rfind("{\"end\":\"stopped\",\"program\":\"" + kProg + "\",\"signal\":\"SIGTERM\",\"line\":", 0), 0u)
      << lines.back();
}

TEST_F(Program, FatalReportSummaryOnStandardError) {
  put("zypin", "order x\r\nBad\r\nend input\r\n");  // line ends of either kind
  Outcome o = run("");
  EXPECT_EQ(o.status, 1);
  // The place as editors read it, the reason, and what to do.
  EXPECT_EQ(o.err, kProg + ": zypin:2:1: fatal report \"bad cmnd\": the line does not begin with "
                           "a command word\n" +
                       kProg + ": zypin:2:1: note: check the command word; commands are lower case, "
                               "comments begin with * in column 1 or ;\n");
  auto v = lines_of(zyptest::read_file(dir_ / "zypout"));
  ASSERT_GE(v.size(), 7u);
  EXPECT_EQ(v[6], kLead + "bad cmnd");
  EXPECT_EQ(v.back().rfind(kReal ? "time used=" : " time used=", 0), 0u);
}

// f = (1+x+y+z+e)^6 cut at e^3 and f*(f+1): the default scratch store is
// too small; raised capacities hold the 1325 terms (x^a y^b z^c e^k with
// a+b+c+k <= 12, k <= 3).
TEST_F(Program, CapacitiesChosenAtRunTime) {
  put("cap.zyp",
      "order e x y z\nmaxe = 3\nnp = 0\ndef s\n1\nx\ny\nz\ne\n\ndef p = 6\n"
      "compute f = s ^ p\ndef one = 1\ncompute f1 = f + one\ncompute g = f * f1\n"
      "count n = g\nnp = 2\nprint n\nend input\n");
  Outcome o = run("cap.zyp");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find(kProg + ": cap.zyp:15: the scratch term store is full (NTERMT = 1250); "
                               "run again with a larger --nterm\n"),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.out.find("Recompile with bigger"), std::string::npos);  // the report as before

  o = run("--nterm 5000 --ntot 50000 cap.zyp");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find(" NTOT= 50000 NVAR= 200 NTERM= 5000 "), std::string::npos);
  EXPECT_NE(o.out.find("1325"), std::string::npos);
  // A value wider than its banner column widens the column.
  o = run("--nterm 1000000 --ntot 100000000 cap.zyp");
  EXPECT_EQ(o.status, 0);
  EXPECT_NE(o.out.find(" NTOT=100000000 NVAR= 200 NTERM=1000000 NINCH= 8000\n"),
            std::string::npos);
  EXPECT_EQ(o.out.find('*'), std::string::npos);
}

TEST_F(Program, WriteFailuresEndTheRun) {
  put("zypin", "end input\n");
  Outcome o = run("-o /dev/full");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, kProg + ": cannot write output file \"/dev/full\": No space left on device\n");

  // A closed pipe: the reader goes away at once while a loop prints.
  put("loop.zyp", "order x\ndef f = x\nlab a\nprint f\ngoto a\nend input\n");
  const std::string cmd = "cd '" + dir_.string() + "' && bash -c \"'" + prog_.string() +
                          "' loop.zyp 2>.stderr | head -c 10 >/dev/null; exit \\${PIPESTATUS[0]}\"";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 2);
  EXPECT_EQ(zyptest::read_file(dir_ / ".stderr"),
            kProg + ": cannot write output file standard output: Broken pipe\n");
}

// Memory that cannot be had, under an address-space limit: one line on
// standard error and exit 2, wherever it runs out (a script too large to
// read, tables too large to take). Sanitizer builds reserve far more
// address space than any such limit, so they skip this.
TEST_F(Program, MemoryLimitsEndWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#else
  put("small.zyp", "order x\ndef f = x\nprint f\nend input\n");
  {
    std::ofstream big(dir_ / "big.zyp", std::ios::binary);
    const std::string pad = "* " + std::string(98, 'c') + "\n";
    for (int i = 0; i < 300000; ++i) big << pad;  // 30 MB of comments
    big << "end input\n";
  }
  struct Case {
    std::string args;
    const char* err;  // the start of the line on standard error
  };
  const Case cases[] = {
      {"--ntot 100000000 small.zyp", ": out of memory for the script and the tables"},
      {"--nterm 10000000 small.zyp", ": out of memory for the script and the tables"},
  };
  auto limited = [&](const std::string& args) {
    const std::string cmd = "cd '" + dir_.string() + "' && ulimit -v 40000 && '" +
                            prog_.string() + "' " + args + " -o out >.stdout 2>.stderr";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  if (limited("small.zyp") != 0) GTEST_SKIP() << "the program does not start under the limit";
  for (const Case& c : cases) {
    EXPECT_EQ(limited(c.args), 2) << c.args;
    const std::string err = zyptest::read_file(dir_ / ".stderr");
    EXPECT_EQ(err.rfind(kProg + c.err, 0), 0u) << c.args << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.args;
  }
  // A script far larger than the memory is read batch by batch: its first
  // batch stops at the line store's capacity (80 lines of 100 characters),
  // long before the memory runs out.
  EXPECT_EQ(limited("big.zyp"), 1);
  const std::string err = zyptest::read_file(dir_ / ".stderr");
  EXPECT_NE(err.find("big.zyp:81: the line store of a batch is full (NINCH = 8000)"),
            std::string::npos)
      << err;
#endif
}

// A stop by SIGHUP, SIGINT or SIGTERM while a loop runs: the output holds
// what was handed over, in whole lines, with the echo of the command that
// was running; standard error names its line.
TEST_F(Program, SignalKeepsTheOutputWritten) {
  const std::vector<std::string> script = {"order x", "def f = x", "lab a", "print f", "goto a",
                                           "end input"};
  std::string text;
  for (const auto& l : script) text += l + "\n";
  put("zypin", text);
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
    fs::remove(dir_ / "zypout");
    // Once the run has written some output, stop it.
    const int st = stop_after("-o", "zypout", "zypout", 10000, sig);
    EXPECT_TRUE(WIFEXITED(st)) << sig;
    EXPECT_EQ(WEXITSTATUS(st), 128 + sig);
    const std::string out = zyptest::read_file(dir_ / "zypout");
    EXPECT_GE(out.size(), 10000u);
    EXPECT_EQ(out.rfind(" job run  ", 0), 0u);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n') << "a cut line after signal " << sig;
    const std::string err = zyptest::read_file(dir_ / ".stderr");
    const std::string name = sig == SIGHUP ? "SIGHUP" : sig == SIGINT ? "SIGINT" : "SIGTERM";
    const std::regex said(kProg + ": zypin:([345]): stopped by " + name + " in the command on this line\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(err, m, said)) << err;
    const int line = std::stoi(m[1]);
    // The script lines echoed, in order: the last is the running command's,
    // or, when the stop came between the next command's echo and its start,
    // the one before the echo that ends the output.
    std::vector<int> echoed;
    const auto lines = lines_of(out);
    for (const auto& l : lines)
      for (int k = 3; k <= 5; ++k)
        if (l == kLead + script[k - 1]) echoed.push_back(k);
    ASSERT_FALSE(echoed.empty());
    const bool running_last = echoed.back() == line;
    const bool next_at_end = echoed.size() >= 2 && echoed[echoed.size() - 2] == line &&
                             lines.back() == kLead + script[echoed.back() - 1];
    EXPECT_TRUE(running_last || next_at_end) << name << ": line " << line << ", last echo "
                                             << echoed.back();
  }
}

// ------------------------------------------------------------ outputs and inputs

// An output that is the script, by any name: one line, exit 2, and the
// script as it was.
TEST_F(Program, OutputThatIsTheScriptIsRefused) {
  const std::string text = "order x\ndef f = x\nprint f\nend input\n";
  put("s.zyp", text);
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("s.zyp", dir_ / "soft.zyp");
  fs::create_hard_link(dir_ / "s.zyp", dir_ / "hard.zyp");
  put("zypin", text);
  fs::create_symlink("zypin", dir_ / "zypout");  // the default output is the default script
  const std::set<std::string> files = {"s.zyp", "sub", "soft.zyp", "hard.zyp", "zypin", "zypout"};
  const struct {
    std::string args, in, err;
  } cases[] = {
      {"-o s.zyp s.zyp", "/dev/null", "\"s.zyp\" is the script \"s.zyp\""},
      {"-o sub/../s.zyp s.zyp", "/dev/null", "\"sub/../s.zyp\" is the script \"s.zyp\""},
      {"-o soft.zyp s.zyp", "/dev/null", "\"soft.zyp\" is the script \"s.zyp\""},
      {"--output=hard.zyp soft.zyp", "/dev/null", "\"hard.zyp\" is the script \"soft.zyp\""},
      {"-o s.zyp -", "hard.zyp", "\"s.zyp\" is the script standard input"},
      {"", "/dev/null", "\"zypout\" is the script \"zypin\""},
  };
  for (const auto& c : cases) {
    const Outcome o = run(c.args, c.in);
    EXPECT_EQ(o.status, 2) << c.args;
    EXPECT_EQ(o.err, kProg + ": the output file " + c.err + "; the run would overwrite it\n");
    EXPECT_EQ(o.files, files) << c.args;
    EXPECT_EQ(zyptest::read_file(dir_ / "s.zyp"), text) << c.args;
    EXPECT_EQ(zyptest::read_file(dir_ / "zypin"), text) << c.args;
  }
  // Standard output appended to the script is refused too.
  const std::string cmd = "cd '" + dir_.string() + "' && '" + prog_.string() +
                          "' s.zyp >>s.zyp 2>.stderr";
  const int rc = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 2);
  EXPECT_EQ(zyptest::read_file(dir_ / "s.zyp"), text);
  // Devices lose nothing when written: the null device is no clash.
  EXPECT_EQ(run("-o /dev/null s.zyp").status, 0);
  EXPECT_EQ(run("-o /dev/null -", "/dev/null").status, 1);  // an empty script
}

// The check of a list of outputs against the script and each other.
TEST(OutputCheck, FindsOneFileByAnyName) {
  const fs::path d = fs::temp_directory_path() /
                     ("zyp-outputs-" + std::to_string(::getpid()) + "-" + zyptest::build_name());
  fs::remove_all(d);
  fs::create_directories(d / "sub");
  const auto at = [&](const char* n) { return (d / n).string(); };
  std::ofstream(d / "script") << "end input\n";
  std::ofstream(d / "old") << "x\n";
  fs::create_hard_link(d / "old", d / "old.hard");
  fs::create_symlink("old", d / "old.soft");
  fs::create_symlink("new", d / "new.soft");  // leads to a file not made yet
  const std::string script = at("script");
  struct Case {
    std::vector<std::string> outputs;
    std::string err;  // "" when the outputs are fine
  };
  const std::string one = "are one file; each output needs its own";
  const Case cases[] = {
      {{at("old")}, ""},
      {{at("new")}, ""},
      {{at("old"), at("new"), at("sub/new")}, ""},
      {{"/dev/null", "/dev/null"}, ""},  // devices are never one file
      {{at("old"), at("old")}, "the output files \"" + at("old") + "\" and \"" + at("old") + "\" " + one},
      {{at("new"), at("sub/../new")}, one},  // a file still to be made
      {{at("old"), at("old.hard")}, one},
      {{at("old.soft"), at("old")}, one},
      {{at("new.soft"), at("new")}, one},
      {{at("new"), at("old"), at("sub/../script")}, "is the script"},
      {{at("sub/./../old.soft"), at("sub/../old.hard")}, one},
  };
  for (const auto& c : cases) {
    const std::string e = zyp::check_outputs(script, c.outputs);
    if (c.err.empty()) {
      EXPECT_EQ(e, "") << c.outputs[0];
    } else {
      EXPECT_NE(e.find(c.err), std::string::npos) << c.outputs.back() << ": " << e;
    }
  }
  EXPECT_FALSE(fs::exists(d / "new"));  // the check makes nothing
  fs::remove_all(d);
}

// Every setup failure leaves an old output as it was and makes no new
// one: options, the script, the output, the capacities and the memory for
// the tables come before the first byte of output.
TEST_F(Program, SetupFailureKeepsTheOldOutput) {
  put("zypin", "order x\ndef f = x\nprint f\nend input\n");
  const std::string old = "the output of an earlier run\n";
  std::vector<std::string> cases = {
      "--nterm x",
      "--ntot 1073741824 --nterm 1073741824",  // more than the machine has
      "-o zypout nosuch.zyp",
      "-o zypout sub",                          // a folder
      "--ninl 0",
  };
  fs::create_directory(dir_ / "sub");
  auto limited = [&](const std::string& args) {
    const std::string cmd = "cd '" + dir_.string() + "' && ulimit -v 40000 && '" +
                            prog_.string() + "' " + args + " >.stdout 2>.stderr";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  const size_t unlimited = cases.size();
#if !defined(__SANITIZE_ADDRESS__)
  // The tables cannot be had under an address-space limit (as in
  // MemoryLimitsEndWithOneLine, which sanitizer builds skip).
  if (limited("-o /dev/null zypin") == 0) {
    cases.push_back("--nterm 10000000 -o zypout zypin");
    cases.push_back("--ntot 100000000 -o zypout zypin");
  }
#endif
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string& args = cases[i];
    for (bool had : {true, false}) {
      if (had) put("zypout", old);
      else fs::remove(dir_ / "zypout");
      const int status = i < unlimited ? run(args).status : limited(args);
      EXPECT_EQ(status, 2) << args;
      EXPECT_NE(zyptest::read_file(dir_ / ".stderr"), "") << args;
      if (had) {
        EXPECT_EQ(zyptest::read_file(dir_ / "zypout"), old) << args;
      } else {
        EXPECT_FALSE(fs::exists(dir_ / "zypout")) << args;
      }
    }
  }
  // Once the run has begun, the old output is replaced, even by a run that
  // ends with a fatal report.
  put("zypout", old);
  put("bad.zyp", "order x\nBad\nend input\n");
  EXPECT_EQ(run("-o zypout bad.zyp").status, 1);
  const std::string out = zyptest::read_file(dir_ / "zypout");
  EXPECT_EQ(out.rfind(" job run  ", 0), 0u);
  EXPECT_EQ(out.find(old), std::string::npos);
}

// A file grown past its size limit (ulimit -f) is a write failure: the
// message and exit 2, and the output ends with a whole line.
TEST_F(Program, FileSizeLimitIsAWriteFailure) {
  put("loop.zyp", "order x\ndef f = x\nlab a\nprint f\ngoto a\nend input\n");
  const std::string cmd = "cd '" + dir_.string() + "' && ulimit -f 100 && '" + prog_.string() +
                          "' -o out loop.zyp >.stdout 2>.stderr";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(rc), 2);
  EXPECT_EQ(zyptest::read_file(dir_ / ".stderr"),
            kProg + ": cannot write output file \"out\": File too large\n");
  const std::string out = zyptest::read_file(dir_ / "out");
  ASSERT_GT(out.size(), 1000u);
  EXPECT_LE(out.size(), 100u * 1024u);
  EXPECT_EQ(out.back(), '\n');
}

// The output so far is in the file while the run waits for the script's
// next batch (standard input typed batch by batch).
TEST_F(Program, OutputIsWrittenBeforeTheNextBatchIsAwaited) {
  int to_run[2];
  ASSERT_EQ(pipe(to_run), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir_.c_str()) != 0 || dup2(to_run[0], 0) < 0) _exit(99);
    close(to_run[0]);
    close(to_run[1]);
    execl(prog_.c_str(), prog_.c_str(), "-o", "out", "-", static_cast<char*>(nullptr));
    _exit(99);
  }
  close(to_run[0]);
  const std::string first = "order x\ndef f = x\nprint f\nflush\n";
  ASSERT_EQ(write(to_run[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // The echo of flush reaches the file while the run waits (a generous bound).
  bool seen = false;
  for (int i = 0; i < 1000 && !seen; ++i) {
    const auto lines = lines_of(zyptest::read_file(dir_ / "out"));
    seen = !lines.empty() && lines.back() == kLead + "flush";
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(seen) << zyptest::read_file(dir_ / "out");
  const std::string rest = "print f\nend input\n";
  ASSERT_EQ(write(to_run[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(to_run[1]);
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  EXPECT_EQ(lines_of(zyptest::read_file(dir_ / "out")).back().rfind(" time used=", 0), 0u);
}

}  // namespace
