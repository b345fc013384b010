// Warnings: readings of a script that are valid but most likely not what
// was meant. A table of small scripts and the warnings each gives (script
// line, column, a fragment of the text, the tag --strict raises), in the
// programs where they apply; each is given once, --strict ends the run with
// its tag, WarnMode::off gives none, and the output never changes with the
// warnings (the table and every golden script and example). Last, the
// program's standard-error line and --strict -w.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support.h"
#include "text_file.h"

namespace warntest {

namespace fs = std::filesystem;

// One of the words rat, real or big, compared with the programs of each case.
const std::string kBuild = zyptest::build_name();

// Tags in a run result can be padded with blanks, so they are compared without them. Only blanks
// are removed, not tabs or line ends.
std::string trimmed(std::string t) {
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The fixed clock keeps times from differing between two runs, so the tests can compare whole
// outputs.
zyp::RunResult run(const std::string& script, zyp::WarnMode mode) {
  zyp::RunOptions o;
  o.warnings = mode;
  return zyp::run(script, zyptest::fixed_clock, o);
}

// Lines and columns count from 1. The fragment is searched for anywhere in the text, so a case
// pins only the part of the wording it is about.
struct Want {
  int line, column;
  std::string fragment;  // a part of the text
  std::string tag;       // without its blanks
};

// One script with the warnings it must give, in the order they are given. An empty want list is a
// claim too: in the named programs the script must give none.
struct Case {
  const char* name;
  std::string programs;  // the builds where the warnings are given ("rat real big")
  std::string script;
  std::vector<Want> want;  // the other builds are not checked
};

const std::string kAll = "rat real big";
const std::string kExact = "rat big";  // the rational programs

// The nbcut rows follow one calculation. With nb = 7 and a lowest power of x^1, terms from x^8 on
// are incomplete, which matters at maxe = 12. With a lowest power of x^2, seven powers reach x^14,
// enough for maxe = 12 but not for 16, where nb = 16 / 2 = 8 is asked for. For a whole power the
// power itself is also enough, so the smaller of the two numbers is named. The table is built on
// the first call and shared by the tests.
const std::vector<Case>& cases() {
  static const std::vector<Case> v = {
      // 1. a series power cut by nb
      {"sqrt cut at nb", kAll,
       "order x\nmaxe = 12\ndef s\n1\nx\n\ndef p = 0.5\ncompute f = s ^ p\nprint f\nend input\n",
       {{8, 1, "stops after nb = 7 powers of X, so its terms from x^8 on are incomplete "
               "(maxe = 12); set nb = 12 before it",
         "nbcut"}}},
      {"the column follows leading blanks", kAll,
       "order x\nmaxe = 12\ndef s\n1\nx\n\ndef p = 0.5\n   compute f = s ^ p\nend input\n",
       {{8, 4, "set nb = 12", "nbcut"}}},
      {"power -1 of 1 - x - x^2", kAll,
       "order x\nmaxe = 10\ndef s\n1\n-x\n-x^2\n\ndef m = -1\ncompute f = s ^ m\nend input\n",
       {{9, 1, "set nb = 10 before it", "nbcut"}}},
      {"whole power above nb: the power suffices", kAll,
       "order x\nmaxe = 12\ndef s\n1\nx\n\ndef p = 10\ncompute f = s ^ p\nend input\n",
       {{8, 1, "set nb = 10 before it", "nbcut"}}},
      {"whole power above nb, maxe lower", kAll,
       "order x\nmaxe = 8\ndef s\n1\nx\n\ndef p = 10\ncompute f = s ^ p\nend input\n",
       {{8, 1, "from x^8 on are incomplete (maxe = 8); set nb = 8", "nbcut"}}},
      {"X without the truncation variable: no nb suffices", kAll,
       "order x y\nmaxe = 4\ndef s\n1\nx\ny\n\ndef p = 0.5\ncompute f = s ^ p\nend input\n",
       {{9, 1, "X has a term without a positive power of x, so no nb gives every term", "nbcut"}}},
      {"X without the truncation variable, whole power", kAll,
       "order x y\nmaxe = 4\ndef s\n1\nx\ny\n\ndef p = 9\ncompute f = s ^ p\nend input\n",
       {{9, 1, "set nb = 9 before it", "nbcut"}}},
      {"lowest power 2: nb = 7 reaches x^14 >= maxe", kAll,
       "order x\nmaxe = 12\ndef s\n1\nx^2\n\ndef p = 0.5\ncompute f = s ^ p\nend input\n", {}},
      {"lowest power 2, maxe 16", kAll,
       "order x\nmaxe = 16\ndef s\n1\nx^2\n\ndef p = 0.5\ncompute f = s ^ p\nend input\n",
       {{8, 1, "from x^16 on are incomplete (maxe = 16); set nb = 8", "nbcut"}}},
      {"nb raised as the warning says", kAll,
       "order x\nmaxe = 12\nnb = 12\ndef s\n1\nx\n\ndef p = 0.5\ncompute f = s ^ p\nend input\n",
       {}},
      {"whole power within nb", kAll,
       "order x\nmaxe = 12\ndef s\n1\nx\n\ndef p = 5\ncompute f = s ^ p\nend input\n", {}},
      // 2. a sign between blanks read as an exponent sign
      {"2 x + 3 x^2", kAll, "order x\ndef h = 2 x + 3 x^2\nprint h\nend input\n",
       {{2, 13, "the + between blanks is read as the sign of an exponent", "expsign"}}},
      {"x - 1", kAll, "order x\ndef h = x - 1\nend input\n",
       {{2, 11, "(x - 3 is x^-3)", "expsign"}}},
      {"x+3 and x^ -2 as the manual writes them", kAll,
       "order x\ndef h = x+3\ndef g = x^ -2\ndef k = x -2\nend input\n", {}},
      // 3. zypreal: n/d
      {"zypreal 1/2", "real", "order x\ndef p = 1/2\ndef q = -3/7 x\nend input\n",
       {{2, 10, "1/2 is read as 1 divided by the next factor", "realfrac"},
        {3, 11, "-3/7 is read as -3 divided", "realfrac"}}},
      {"n/d is a fraction in the exact programs", kExact,
       "order x\ndef p = 1/2\ndef q = -3/7 x\nend input\n", {}},
      // 4. a list that runs into a command
      {"def list runs into print", kAll, "order x\ndef f\n1\nx\nprint f\n\nend input\n",
       {{5, 1, "command word print but is read as a term of the def list begun at line 2",
         "listcmd"}}},
      {"order list runs into maxe", kAll, "order\nx\ny\nmaxe = 2\n\nend input\n",
       {{4, 1, "command word maxe but is read as names of the order list begun at line 1",
         "listcmd"}}},
      {"a term named like a command only in its form", kAll,
       "order x\ndef f\ns x\nz\ndi x\nnb\n\nend input\n", {}},
      // 5. control characters
      {"control characters", kAll,
       std::string("order x\ndef f = 2 x\nprint\x01 f\n* a comment \x02\nprint f ; \x03\n") +
           "  print f" + std::string(1, '\0') + "\x04\nend input\n",
       {{3, 6, "control character 0x01 (SOH)", "ctrlchar"},
        {6, 10, "control character 0x00 (NUL)", "ctrlchar"}}},
      {"tab and carriage return", kAll, "order x\ndef f = 2\tx\nprint f\r\nend input\n", {}},
      // 6. typos that read silently
      {"def without =", kAll, "order x\ndef p 0.5\n\nprint p\nend input\n",
       {{2, 7, "without = after the name, def reads the terms from the next lines", "ignored"}}},
      {"print of two names", kAll, "order x\ndef f = x\ndef g = x\nprint f g\nend input\n",
       {{4, 9, "print takes one name", "ignored"}}},
      {"compute a*b+c", kAll,
       "order x\ndef a = x\ndef b = x\ncompute r = a*b+a\nend input\n",
       {{4, 14, "the first operator only", "ignored"}}},
      {"the column after an if", kAll,
       "order x\ndef f = x\ndef n = 1\ndef m = 2\nif n .lt. m print f g\nend input\n",
       {{5, 21, "print takes one name", "ignored"}}},
      {"1 + x on one line", kAll, "order x\ndef f = 1 + x\nend input\n",
       {{2, 11, "the + here is skipped", "termskip"}}},
      {"1.5/2 e: the 2 is skipped in the exact programs", kExact,
       "order e\ndef f = 1.5/2 e\nend input\n", {{2, 13, "the 2 here is skipped", "termskip"}}},
      {"1.5/2 e in zypreal", "real", "order e\ndef f = 1.5/2 e\nend input\n",
       {{2, 12, "1.5/2 is read as 1.5 divided by the next factor", "realfrac"}}},
      {"x^2 + y", kAll, "order x y\ndef f = x^2 + y\nend input\n",
       {{2, 13, "the + here is skipped", "termskip"}}},
      {"1.5e-3", kAll, "order x\ndef f = 1.5e-3\nend input\n",
       {{2, 12, "not a power of ten", "sciform"}}},
      {"order e, x, y", kAll, "order e, x, y\nend input\n",
       {{1, 8, "the name e, holds the character ','", "namechar"}}},
      {"a script that means what it says", kAll,
       "order e x y\nmaxe = 2\ndef f\n1\ne x\ne^2 y\n\ndef p = 0.5\ncompute g = f ^ p\n"
       "print g\nthe derivative of x wrt e is y\ndi d = df/de\nprint d\nend input\n",
       {}},
  };
  return v;
}

// Both sides get a blank at each end, so only a whole word matches, including the first and last
// word of the list.
bool applies(const Case& c) { return (" " + c.programs + " ").find(" " + kBuild + " ") != std::string::npos; }

TEST(Warnings, TableOfScripts) {
  for (const Case& c : cases()) {
    if (!applies(c)) continue;
    SCOPED_TRACE(c.name);
    const zyp::RunResult r = run(c.script, zyp::WarnMode::on);
    const std::vector<Want>& want = c.want;
    // This must stop the test on a difference, because the loop below uses one index for both
    // lists.
    ASSERT_EQ(r.warnings.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const zyp::Warning& w = r.warnings[i];
      EXPECT_EQ(w.line, want[i].line) << w.text;
      EXPECT_EQ(w.column, want[i].column) << w.text;
      EXPECT_NE(w.text.find(want[i].fragment), std::string::npos) << w.text;
      // Compared without trimmed, so the tag of a warning carries no padding, unlike the tag of a
      // run result in the strict test.
      EXPECT_EQ(w.tag, want[i].tag);
    }
  }
}

TEST(Warnings, OffGivesNoneAndTheOutputNeverChanges) {
  // No case is left out for the build here. Which warnings a build gives may differ, but they must
  // not touch the output or the status in any of them.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const zyp::RunResult on = run(c.script, zyp::WarnMode::on);
    const zyp::RunResult off = run(c.script, zyp::WarnMode::off);
    EXPECT_TRUE(off.warnings.empty());
    EXPECT_EQ(on.out, off.out);
    EXPECT_EQ(on.status, off.status);
  }
}

TEST(Warnings, StrictEndsTheRunWithTheTag) {
  for (const Case& c : cases()) {
    // A case with no expected warnings gives strict mode nothing to raise, and its want[0] would
    // not exist.
    if (!applies(c) || c.want.empty()) continue;
    SCOPED_TRACE(c.name);
    const zyp::RunResult r = run(c.script, zyp::WarnMode::strict);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(trimmed(r.tag), c.want[0].tag);
    EXPECT_EQ(r.kind, 3);
    // The first warning ends the run, so exactly one is listed even for scripts that give two with
    // warnings on.
    ASSERT_EQ(r.warnings.size(), 1u);
    // The fatal report takes over the place of the warning, so a user is sent to the same line and
    // column in both modes.
    EXPECT_EQ(r.file_line, c.want[0].line);
    EXPECT_EQ(r.column, c.want[0].column);
    // The tag must also stand in the printed output, not only in the fields of the result.
    EXPECT_EQ(trimmed(zyptest::kind_line(r.out)), c.want[0].tag);
  }
}

TEST(Warnings, GivenOnceInALoop) {
  const std::string script =
      "order x\ndef one = 1\ndef n = 0\ndef three = 3\nlab again\ncompute n = n + one\n"
      "def h = 2 x + 3 x^2\nif n .lt. three goto again\nprint n\nend input\n";
  const zyp::RunResult r = run(script, zyp::WarnMode::on);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0].line, 7);
  EXPECT_EQ(r.warnings[0].tag, "expsign");
}

TEST(Warnings, ListHintNamesTheListUntilItEnds) {
  // The blank line forgotten: the maxe line is read as a term.
  zyp::RunResult r = run("order x\ndef f\n1\nx\nmaxe = 2\n\nend input\n", zyp::WarnMode::on);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(trimmed(r.tag), "getexp12");
  EXPECT_EQ(r.file_line, 5);
  EXPECT_EQ(r.column, 6);  // the =
  EXPECT_EQ(r.hint, "the def list begun at line 2 needs a blank line to end it");
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0].tag, "listcmd");
  // The hint stands with warnings off as well; it ends with the list.
  r = run("order x\ndef f\n1\nx\nmaxe = 2\n\nend input\n", zyp::WarnMode::off);
  EXPECT_EQ(r.hint, "the def list begun at line 2 needs a blank line to end it");
  // The print line is swallowed as a term here too, but the blank line then ends the list. The
  // later failure in compute has nothing to do with it and must carry no hint.
  r = run("order x\ndef f\n1\nprint f\n\ncompute g = nosum\nend input\n", zyp::WarnMode::on);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(trimmed(r.tag), "comput4");
  EXPECT_EQ(r.hint, "");
  // A list that runs off its batch.
  r = run("order x\ndef f\n1\nend input\n", zyp::WarnMode::on);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(trimmed(r.tag), "nxtlin1");
  EXPECT_EQ(r.hint, "the def list begun at line 2 needs a blank line to end it");
}

// Fatal reports give the column where reading stopped. In x^2a that is the a, column 12. When
// something is missing at the end of a line, it is the last character of that line: 9 for the r of
// compute r, 6 for the blank after print.
TEST(Warnings, ColumnsOfFatalReports) {
  struct Col {
    std::string script, tag;
    int line, column;
  };
  const std::vector<Col> v = {
      {"order x\nBad\nend input\n", "bad cmnd", 2, 1},
      {"order x\n  Bad\nend input\n", "bad cmnd", 2, 3},
      {"order x\ndef f = x^2a\nend input\n", "getexp12", 2, 12},
      {"order x\ncompute r\nend input\n", "nxt", 2, 9},   // where the = was looked for
      {"order x\nprint \nend input\n", "nxtch", 2, 6},    // where the name was looked for
  };
  for (const Col& c : v) {
    SCOPED_TRACE(c.script);
    const zyp::RunResult r = run(c.script, zyp::WarnMode::on);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(trimmed(r.tag), c.tag);
    EXPECT_EQ(r.file_line, c.line);
    EXPECT_EQ(r.column, c.column);
  }
}

// The golden scripts and the examples: the same output with the warnings
// on and off. The warnings they deserve are listed in the manual.
void same_output_in(const fs::path& root) {
  // The skip returns from this function, which GoogleTest allows only in a function that returns
  // void.
  if (!fs::exists(root)) GTEST_SKIP() << "no folder " << root;
  int n = 0;
  for (const auto& e : fs::directory_iterator(root)) {
    const fs::path f = e.path() / "zypin";
    // Each script sits in its own folder under the name zypin; entries without one are passed
    // over.
    if (!fs::exists(f)) continue;
    SCOPED_TRACE(f.string());
    const std::string script = zyptest::read_file(f);
    const zyp::RunResult on = run(script, zyp::WarnMode::on);
    const zyp::RunResult off = run(script, zyp::WarnMode::off);
    EXPECT_EQ(on.out, off.out);
    EXPECT_EQ(on.status, off.status);
    EXPECT_TRUE(off.warnings.empty());
    ++n;
  }
  // Without this the test would pass on a folder in which no script was found and nothing was
  // compared.
  EXPECT_GT(n, 0);
}

// Two steps up from this source file, so the scripts are found from the path the compiler was
// given and not from the folder of the test program.
const fs::path kTests = fs::path(__FILE__).parent_path().parent_path();

TEST(Warnings, GoldenScriptsKeepTheirOutput) { same_output_in(kTests / "golden"); }
TEST(Warnings, ExamplesKeepTheirOutputAndGiveNone) {
  const fs::path root = kTests.parent_path() / "examples";
  same_output_in(root);
  for (const auto& e : fs::directory_iterator(root)) {
    const fs::path f = e.path() / "zypin";
    if (!fs::exists(f)) continue;
    // The examples are held to more than the golden scripts: besides keeping their output, they
    // must give no warning at all.
    EXPECT_TRUE(run(zyptest::read_file(f), zyp::WarnMode::on).warnings.empty()) << f;
  }
}

// ------------------------------------------------------------ the program

class WarnProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    // The program is expected beside the running test binary, whose path Linux gives through
    // /proc/self/exe. If the link cannot be read or the program is not there, the tests are
    // skipped and do not fail.
    prog_ = fs::read_symlink("/proc/self/exe", ec).parent_path() / zyp::cfg::kProgram;
    if (ec || !fs::exists(prog_)) GTEST_SKIP() << "program not built: " << prog_;
    // The process number and the build name keep test programs that run at the same time out of
    // each other's files.
    dir_ = fs::temp_directory_path() /
           ("zyp-warn-" + std::to_string(::getpid()) + "-" + kBuild);
    // A folder left by an earlier process with the same number is cleared, so no old output can be
    // mistaken for a new one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs the program through the shell inside the test folder, so scripts and outputs can be named
  // without a path and messages show the name as given. Standard input is empty, so the program
  // cannot wait for it. Standard error comes back through err, and the result is the exit status,
  // or -1 if the shell did not end normally.
  int run(const std::string& args, std::string& err) {
    const std::string cmd = "cd '" + dir_.string() + "' && '" + prog_.string() + "' " + args +
                            " </dev/null >.stdout 2>.stderr";
    const int rc = std::system(cmd.c_str());
    err = zyptest::read_file(dir_ / ".stderr");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  fs::path prog_, dir_;
};

TEST_F(WarnProgram, StandardErrorLineAndStrict) {
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the program reads it.
  std::ofstream(dir_ / "w.zyp") << "order x\ndef h = 2 x + 3 x^2\nprint h\nend input\n";
  const std::string prog = zyp::cfg::kProgram;
  const std::string text =
      "the + between blanks is read as the sign of an exponent of the name before it "
      "(x + 3 is x^3), not as a sum; write the exponent as x^3 or x+3, and each term of a sum "
      "on its own line of a def list";
  std::string err;
  EXPECT_EQ(run("-o out w.zyp", err), 0);
  EXPECT_EQ(err, prog + ": w.zyp:2:13: warning: " + text + "\n");
  const std::string out = zyptest::read_file(dir_ / "out");
  EXPECT_EQ(run("-w -o quiet w.zyp", err), 0);
  EXPECT_EQ(err, "");
  // These runs use the real clock, unlike the helper above, so the times are masked before the
  // outputs are compared.
  EXPECT_EQ(zyptest::mask_clock(zyptest::read_file(dir_ / "quiet")), zyptest::mask_clock(out));
  // --strict wins over -w, in either order.
  for (const char* args : {"--strict -w -o s w.zyp", "-w --strict -o s w.zyp"}) {
    EXPECT_EQ(run(args, err), 1) << args;
    // A search from the back that may only match at position 0 is a test of the beginning. The
    // warning line must come first and the fatal report after it, while the wording behind the tag
    // is left open.
    EXPECT_EQ(err.rfind(prog + ": w.zyp:2:13: warning: " + text + "\n" + prog +
                            ": w.zyp:2:13: fatal report \"expsign\": ",
                        0),
              0u)
        << err;
    // The output file is still written when strict mode ends the run, and it names the same tag as
    // standard error.
    EXPECT_EQ(trimmed(zyptest::kind_line(zyptest::read_file(dir_ / "s"))), "expsign");
  }
}

}  // namespace warntest
