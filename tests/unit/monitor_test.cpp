// The command monitor: timing line, the after-command hook, the dispatch
// table's checks and the settings; the run frame around it: job-run line,
// statistics, time used and the fatal report's kinds (both programs).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "input/input.h"
#include "monitor/monitor.h"
#include "support.h"

namespace {

namespace tag = zyp::tag;
constexpr bool kReal = zyp::cfg::kReal;
const std::string kLead = zyp::cfg::kLead;

using zyptest::lines_of;

using zyptest::kind_line;

// A clock that moves 1.5 seconds on at every reading, from 09:03:04.00.
struct SteppingClock {
  int calls = 0;
  zyp::DateTime operator()() {
    zyp::DateTime t = zyptest::fixed_clock();
    long h = (((t.hour * 60L + t.minute) * 60 + t.second) * 100) + 150L * calls++;
    t.hundredths = static_cast<int>(h % 100);
    t.second = static_cast<int>(h / 100 % 60);
    t.minute = static_cast<int>(h / 6000 % 60);
    t.hour = static_cast<int>(h / 360000);
    return t;
  }
};

TEST(Monitor, TimingLineReportsTheCommandBefore) {
  auto clk = std::make_shared<SteppingClock>();
  auto r = zyp::run("np=3\nnp=3\nend input\n", [clk] { return (*clk)(); });
  auto v = lines_of(r.out);
  std::vector<std::string> timing;
  for (auto& l : v)
    if (l.rfind("          t=", 0) == 0) timing.push_back(l);
  const std::string tail =
      " ntmntp=    0 nt=    1 itetop=     1 maxnt=    0 maxite=     0";
  ASSERT_EQ(timing.size(), 2u);  // the second and third command at np 3
  if (kReal) {
    // Seconds since start-up; the readings are 1.5 s apart.
    EXPECT_EQ(timing[0], "          t=  1.50 total t=     3.0" + tail);
    EXPECT_EQ(timing[1], "          t=  1.50 total t=     4.5" + tail);
  } else {
    // The time of day; the monitor takes its own first reading.
    EXPECT_EQ(timing[0], "          t=   1.50 total t=  32588.5" + tail);
    EXPECT_EQ(timing[1], "          t=   1.50 total t=  32590.0" + tail);
  }
  // Each timing line comes right before the echo of its command.
  for (size_t k = 0; k + 1 < v.size(); ++k) {
    if (v[k].rfind("          t=", 0) == 0) {
      EXPECT_TRUE(v[k + 1] == kLead + "np=3" || v[k + 1] == kLead + "end input")
          << v[k + 1];
    }
  }
}

TEST(Monitor, HookRunsAfterEachDispatchedCommandOnly) {
  struct Seen {
    int line;
    std::string cline0;
    int np;
  };
  std::vector<Seen> seen;
  auto r = zyp::run(
      "np=2\n"
      "; only a comment\n"
      "\n"
      "if x .eq. x np = 3\n"
      "if x .ne. x np = 0\n"
      "z y\n"
      "end input\n",
      zyptest::fixed_clock, [&](zyp::State& S) {
        seen.push_back({S.line, std::string(S.cline0 + 1, 8), S.np});
      });
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(seen.size(), 5u);
  const int lines[] = {1, 4, 5, 6, 7};
  for (size_t k = 0; k < seen.size(); ++k) EXPECT_EQ(seen[k].line, lines[k]);
  // After a true if the hook sees the command it produced, already run.
  EXPECT_EQ(seen[1].cline0, "np = 3  ");
  EXPECT_EQ(seen[1].np, 3);
  // A false if runs nothing of the rest of its line.
  EXPECT_EQ(seen[2].cline0, "if x .ne");
  EXPECT_EQ(seen[2].np, 3);
}

TEST(Monitor, DispatchChecksEndTheRunWithTheirTags) {
  struct Case {
    const char* line;
    const char* tag;
  };
  const Case cases[] = {
      {"cx", tag::monitr2},        {"cab x", tag::call},
      {"cox", tag::monitr3},       {"co", tag::monitr3},
      {"dx", tag::monitr4},        {"d", tag::monitr4},
      {"dex", tag::monitr5},       {"ey", tag::monitr6},
      {"e", tag::monitr6},         {"nx=5", tag::monitr8},
      {"nda=1", tag::monitr9},     {"n =1", tag::monitr8},
      {"np", tag::nxt},            {"nb 3", tag::nxt},
      {"pq", tag::monitr10},       {"p", tag::monitr10},
      {"rex", tag::returnq},       {"ra", tag::returnq},
      {"r", tag::returnq},         {"Print x", tag::badcmnd},
      {"9 lives", tag::badcmnd},   {"#x", tag::badcmnd},
      {"_x", tag::badcmnd},        {"+", tag::badcmnd},
      {"goto nowhere", tag::monitr7}, {"g", tag::nxtch},
      {"call nowhere", tag::call}, {"if a", tag::nxt},
      {"if a .xy. b", tag::iftest1}, {"if a .eq; b", tag::iftest3},
  };
  for (const auto& c : cases) {
    auto r = zyp::run(std::string(c.line) + "\nend input\n", zyptest::fixed_clock);
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_EQ(kind_line(r.out), kLead + c.tag) << c.line;
  }
}

TEST(Monitor, IfTest5HasNoKindLine) {
  auto r = zyp::run("np=0\nif a .lx. b np=2\nend input\n", zyptest::fixed_clock);
  EXPECT_EQ(r.status, 1);
  // The report follows the batch report directly (np 0 echoes nothing).
  auto v = lines_of(r.out);
  ASSERT_GE(v.size(), 6u);
  EXPECT_EQ(v[3].find("number of lines in input file="), kLead.size());
  EXPECT_EQ(v[4], kReal ? "np=0" : " np=0");
  EXPECT_EQ(v[5], kReal ? "input line number    2 was:"
                        : " BOMB: input line nu.    2 was:");
}

TEST(Monitor, SettingsTakeTheirValues) {
  struct Want {
    int maxe, nb, ndump, np;
  };
  std::vector<Want> seen;
  auto r = zyp::run(
      "maxe = 4\n"
      "nb=5\n"
      "ndump = 1 ; the dump joins a fatal report\n"
      "ndump=0\n"
      "order x\n"
      "def k = 3\n"
      "nb = k\n"
      "maxe = -2\n"
      "np = 1\n"
      "end input\n",
      zyptest::fixed_clock, [&](zyp::State& S) {
        seen.push_back({S.maxe, S.nb, S.ndump, S.np});
      });
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen[0].maxe, 4);
  EXPECT_EQ(seen[1].nb, 5);
  EXPECT_EQ(seen[2].ndump, 1);
  EXPECT_EQ(seen[3].ndump, 0);
  EXPECT_EQ(seen[6].nb, 3);   // a named value: the variable's coefficient
  EXPECT_EQ(seen[7].maxe, -2);
  EXPECT_EQ(seen[8].np, 1);
  EXPECT_EQ(seen[8].nb, 3);
}

TEST(Monitor, AnyLineBeginningEnEndsTheRun) {
  // "endx" does not end the batch, so all three lines are read; running it
  // ends the run before the next line.
  auto r = zyp::run("endx\nnp=0\nend input\n", zyptest::fixed_clock);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("np=0"), std::string::npos);
  EXPECT_NE(r.out.find("  input lines=    3\n"), std::string::npos);
}

TEST(Monitor, UserHookEntersItsName) {
  int nv_after = 0;
  auto r = zyp::run("zeta\nend input\n", zyptest::fixed_clock,
                    [&](zyp::State& S) {
                      if (S.line == 1) nv_after = S.nv;
                    });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(nv_after, 2);  // the rest of the command word is the name
}


// ------------------------------------------------------------ run frame

TEST(RunFrame, JobRunLinesAndTimeUsed) {
  auto clk = std::make_shared<SteppingClock>();
  auto r = zyp::run("end input\n", [clk] { return (*clk)(); });
  auto v = lines_of(r.out);
  ASSERT_EQ(v.size(), 9u);
  // Fields below 10 are blank-filled, not zero-filled.
  EXPECT_EQ(v[0], " job run  2026/ 5/ 7        9: 3: 4");
  // Readings 1.5 s apart: the start, (rational: the monitor's own start),
  // the timing reading before "end input", the end.
  if (kReal) {
    EXPECT_EQ(v[5], " job run  2026/ 5/ 7        9: 3: 7");
    EXPECT_EQ(v[8], " time used=     3.00 seconds");
  } else {
    EXPECT_EQ(v[5], " job run  2026/ 5/ 7        9: 3: 8");
    EXPECT_EQ(v[8], " time used=     4.50 seconds");
  }
  // The statistics of an untouched store.
  EXPECT_EQ(v[7], " max nu. terms=    0  max total nu. variables=     0  input lines=    1");
}

TEST(RunFrame, StatisticsShowTheHighWaterMarks) {
  int nt = 0, itetop = 0, maxnt = 0, maxite = 0;
  auto r = zyp::run(
      "order x y\n"
      "def f\n"
      "x y\n"
      "x^2 y\n"
      "x^3 y^2\n"
      "\n"
      "del f\n"
      "flush\n"
      "end input\n",
      zyptest::fixed_clock, [&](zyp::State& S) {
        nt = S.nt, itetop = S.itetop, maxnt = S.maxnt, maxite = S.maxite;
      });
  EXPECT_EQ(r.status, 0);
  ASSERT_GT(maxnt, nt);         // the deleted sum raised the marks
  ASSERT_GT(maxite, itetop);
  EXPECT_GE(maxnt, 4);
  EXPECT_GE(maxite, 7);
  auto v = lines_of(r.out);
  ASSERT_GE(v.size(), 3u);
  EXPECT_EQ(v[v.size() - 3], " nu. derivatives=  0  nu. variables=  4  nu. sums=  1");
  // Input lines count every batch: 8 + 1.
  EXPECT_EQ(v[v.size() - 2], " max nu. terms=" + zyp::fi(maxnt, 5) +
                                 "  max total nu. variables=" + zyp::fi(maxite, 6) +
                                 "  input lines=    9");
}

// The fatal report of (kind, tag) on a small store, as lines.
std::vector<std::string> report(int kind, int ndump = 0) {
  auto S = std::make_unique<zyp::State>();
  S->clock = zyptest::fixed_clock;
  const std::string l0 = "cmd x";
  std::memset(S->cline0 + 1, ' ', zyp::NCOL);
  std::memcpy(S->cline0 + 1, l0.data(), l0.size());
  S->line = 3;
  S->nlines = 40;  // the report shows the line number, not this total
  S->nd = 1, S->nv = 12, S->ns = 2, S->maxnt = 345, S->maxite = 6789;
  S->ndump = ndump;
  S->iclock0 = ((9 * 60 + 3) * 60 + 4) * 100;  // start-up at the fixed time
  zyp::write_report(*S, kind, "  tag  x");
  return lines_of(S->out);
}

TEST(RunFrame, FatalReportByKind) {
  const std::string c0 = "cmd x" + std::string(122, ' ');
  std::vector<std::string> body;
  if (kReal) {
    body = {"input line number    3 was:",
            c0,
            " job run  2026/ 5/ 7        9: 3: 4",
            "",
            "nu. derivatives=  1   nu. variables= 12nu. sums=  2  max nu. terms=  345",
            "  max total nu. variables=  6789 input lines=    3",
            "time used=     0.00 seconds"};
  } else {
    body = {" BOMB: input line nu.    3 was:",
            " " + c0,
            " nu. derivatives=  1   nu. variables= 12 nu. sums=  2",
            "  max nu. terms=  345  max total nu. variables=  6789 input lines=    3",
            " job run  2026/ 5/ 7        9: 3: 4",
            " time used=     0.00 seconds"};
  }
  const std::string small =
      kLead + "  tag  x is too small for your problem.  Recompile with bigger   tag  x";
  const std::string tagline = kLead + "  tag  x";
  // kind -> kind line ("" for none)
  struct Case {
    int kind;
    std::string line;
  };
  const std::vector<Case> cases = {
      {1, ""},
      {2, kReal ? "" : " parameter error"},
      {3, tagline},
      {4, small},
      {5, ""},
      {0, kReal ? tagline : " parameter error"},
      {6, kReal ? tagline : " parameter error"},
      {-3, kReal ? tagline : " parameter error"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> want;
    if (!c.line.empty()) want.push_back(c.line);
    want.insert(want.end(), body.begin(), body.end());
    EXPECT_EQ(report(c.kind), want) << "kind " << c.kind;
  }
  // With ndump set the store dump comes before the time-used line.
  auto d = report(3, 1);
  ASSERT_GT(d.size(), body.size() + 1);
  EXPECT_EQ(d.back(), body.back());
  EXPECT_EQ(std::vector<std::string>(d.begin() + 1, d.begin() + static_cast<long>(body.size())),
            std::vector<std::string>(body.begin(), body.end() - 1));
}

TEST(RunFrame, ReportBeforeTheFirstCommandShowsABlankLine) {
  // Before the first dispatch cline0 holds 127 blanks.
  auto r = zyp::run("lab a\nlab a\nend input\n", zyptest::fixed_clock);
  EXPECT_EQ(r.status, 1);
  const std::string blanks(zyp::NCOL, ' ');
  EXPECT_NE(r.out.find("\n" + kLead + blanks + "\n"), std::string::npos);
}

}  // namespace
