// The capacity of zypbig's pool of large coefficients (--coefmem): where a
// run reaches it, what it writes then, that the output before it is what a
// run without it writes, and that memory which cannot be had ends the
// program with one line and status 2, never an abort.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support.h"
#include "text_file.h"

namespace coefmem_test {

namespace fs = std::filesystem;
const std::string kProgram = zyp::cfg::kProgram;

// Expands x in itself until the term store is full; the coefficients grow
// on the way (to some hundred megabytes at the default term capacity).
const std::string kGrow =
    "order e x y\ndef x\n2 e x y\n3 e x\n\ndef g = 5 x\nend input\n";

zyp::RunResult run_with(const std::string& script, int nterm, int coefmem) {
  zyp::RunOptions o;
  o.caps.nterm = nterm;
  o.caps.coefmem = coefmem;
  return zyp::run(script, zyptest::fixed_clock, o);
}

// The output up to the line of the report's kind (the whole output when
// there is none).
std::string before_report(const std::string& out, const std::string& kind_line) {
  const size_t at = out.find(kind_line);
  return at == std::string::npos ? out : out.substr(0, at);
}

TEST(CoefPool, OptionIsReadByEveryProgram) {
  std::vector<std::string> args = {kProgram, "--coefmem=1024", "x.zyp"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  zyp::CommandLine cl;
  EXPECT_EQ(zyp::parse_command_line(3, argv.data(), cl), "");
  EXPECT_EQ(cl.caps.coefmem, 1024);
  EXPECT_EQ(zyp::CommandLine{}.caps.coefmem, 512);
  args[1] = "--coefmem=0";
  argv[1] = args[1].data();
  EXPECT_EQ(zyp::parse_command_line(3, argv.data(), cl).rfind("invalid value '0' for --coefmem", 0),
            0u);
  EXPECT_NE(zyp::usage_text().find("--coefmem=MIB"), std::string::npos);
}

// The pool's capacity ends the grow script in zypbig at the same place
// whatever else the run has, with a capacity report; a larger one lets it
// go on to the end of the term store; the output before the report is the
// one the run writes without the capacity (the banner does not show it).
// The other programs take no notice of it.
TEST(CoefPool, FullPoolEndsTheRunWithACapacityReport) {
  const zyp::RunResult small = run_with(kGrow, 300, 1);
  const zyp::RunResult large = run_with(kGrow, 300, 4);
  const zyp::RunResult deflt = run_with(kGrow, 300, zyp::kDefaultCaps.coefmem);
  EXPECT_EQ(large.out, deflt.out);
  if constexpr (!zyp::cfg::kBig) {
    EXPECT_EQ(small.out, deflt.out);
    EXPECT_NE(small.tag, "COEFMEM ");
    return;
  }
  ASSERT_EQ(small.status, 1);
  EXPECT_EQ(small.kind, 4);
  EXPECT_EQ(small.tag, "COEFMEM ");
  EXPECT_EQ(small.file_line, 6);
  EXPECT_EQ(large.status, 1);
  EXPECT_EQ(large.tag, "NTERM   ");
  const std::string kind =
      " COEFMEM  is too small for your problem.  Recompile with bigger COEFMEM \n";
  ASSERT_NE(small.out.find(kind), std::string::npos) << small.out;
  EXPECT_EQ(before_report(small.out, kind),
            before_report(large.out, " NTERM    is too small"));
  const auto lines = zyptest::lines_of(small.out.substr(small.out.find(kind)));
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], " BOMB: input line nu.    6 was:");
  EXPECT_EQ(lines[2].substr(0, 13), " def g = 5 x ");
  // the counters where it stopped: the pool filled before the term store
  EXPECT_EQ(lines[4].substr(0, 21), "  max nu. terms=  221");
  zyp::Caps caps;
  caps.coefmem = 1;
  const std::string err = zyp::report_summary(small, caps, "grow.zyp");
  EXPECT_NE(err.find("zypbig: grow.zyp:6: the coefficient pool is full (COEFMEM = 1 MiB); "
                     "run again with a larger --coefmem\n"),
            std::string::npos)
      << err;
}

// Values no term holds any more count until the pool gives them back, so
// it gives them back once they take a share of the capacity: a loop that
// replaces a sum of 40-kilobit coefficients 300 times (some 40 MB made in
// all, a few hundred kilobytes held) runs in 4 MiB as with the default.
TEST(CoefPool, ValuesNoTermHoldsDoNotFillThePool) {
  if (!zyp::cfg::kBig) GTEST_SKIP() << "the pool is zypbig's";
  std::string s = "order e x\nnp = 0\nmaxe = 20\ndef a\n3\ne x\n\ncompute f = a * a\n";
  for (int i = 0; i < 14; ++i) s += "compute f = f * f\n";
  s += "def two = 2\ndef n = 0\ndef one = 1\ndef m = 300\nlab again\n"
       "compute g = f * two\ncompute n = n + one\nif n .lt. m goto again\n"
       "count c = g\nnp = 2\nprint c\nend input\n";
  const zyp::RunResult tight = run_with(s, 2500, 4);
  EXPECT_EQ(tight.status, 0) << tight.tag;
  EXPECT_EQ(tight.out, run_with(s, 2500, zyp::kDefaultCaps.coefmem).out);
  EXPECT_NE(tight.out.find("   1                 21     e^0\n"), std::string::npos) << tight.out;
}

// ------------------------------------------------------------ the program

class PoolProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zyp::cfg::kBig) GTEST_SKIP() << "the pool is zypbig's";
    std::error_code ec;
    prog_ = fs::read_symlink("/proc/self/exe", ec).parent_path() / kProgram;
    if (ec || !fs::exists(prog_)) GTEST_SKIP() << "program not built: " << prog_;
    dir_ = fs::temp_directory_path() / ("zyp-pool-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "grow.zyp", std::ios::binary) << kGrow;
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Runs the program in the folder (`limit` before it: shell words such as
  // "ulimit -v 100000 &&"); its exit status, or -1 when a signal ended it.
  int run(const std::string& args, const std::string& limit = "") {
    const std::string cmd = "cd '" + dir_.string() + "' && " + limit + " '" + prog_.string() +
                            "' " + args + " >.stdout 2>.stderr";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string file(const char* name) { return zyptest::read_file(dir_ / name); }

  fs::path prog_, dir_;
};

// At the default settings the grow script ends with the pool's report
// within seconds, where it used to take the machine's memory; a larger
// --coefmem lets it go on.
TEST_F(PoolProgram, GrowScriptEndsWithTheCapacityReport) {
  EXPECT_EQ(run("grow.zyp -o zypout"), 1);
  EXPECT_EQ(file(".stderr"),
            "zypbig: grow.zyp:6: fatal report \"COEFMEM\": the large coefficients of zypbig "
            "fill the memory their pool may take\n"
            "zypbig: grow.zyp:6: the coefficient pool is full (COEFMEM = 512 MiB); run again "
            "with a larger --coefmem\n");
  EXPECT_NE(file("zypout").find("\n COEFMEM  is too small for your problem."), std::string::npos);
  EXPECT_EQ(run("--nterm 300 --coefmem=1 grow.zyp"), 1);
  EXPECT_NE(file(".stderr").find("(COEFMEM = 1 MiB)"), std::string::npos);
  EXPECT_EQ(run("--nterm 300 --coefmem 4 grow.zyp"), 1);
  EXPECT_NE(file(".stderr").find("(NTERM = 300)"), std::string::npos) << file(".stderr");
}

// Memory the machine does not give, below the pool's capacity: whether GMP
// or a table asks for it, the run ends with status 2, one line on standard
// error and its output up to a whole line, the echo of the command that was
// running included; never with an abort. Sanitizer builds reserve far more
// address space than such a limit, so they skip this.
TEST_F(PoolProgram, MemoryThatCannotBeHadEndsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#else
  if (run("--nterm 300 grow.zyp", "ulimit -v 40000 &&") != 1)
    GTEST_SKIP() << "the program does not start under the limit";
  int by_gmp = 0;
  for (const char* limit : {"ulimit -v 60000 &&", "ulimit -v 100000 &&", "ulimit -v 200000 &&"}) {
    EXPECT_EQ(run("grow.zyp -o zypout", limit), 2) << limit;
    const std::string err = file(".stderr");
    EXPECT_EQ(err.rfind("zypbig: grow.zyp:6: out of memory ", 0), 0u) << limit << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << limit << ": " << err;
    by_gmp += err.find("out of memory for coefficients") != std::string::npos;
    const std::string out = file("zypout");
    ASSERT_FALSE(out.empty()) << limit;
    EXPECT_EQ(out.back(), '\n') << limit;
    EXPECT_EQ(zyptest::lines_of(out).back(), " def g = 5 x") << limit;
  }
  EXPECT_GT(by_gmp, 0) << "no limit reached GMP's allocation";
#endif
}

}  // namespace coefmem_test
