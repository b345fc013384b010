// Input text: column searches, batches of lines, line fetching, echo and
// the name tables (both programs).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "driver/driver.h"
#include "input/input.h"
#include "support.h"

namespace {

using zyp::Bombed;
using zyp::State;
namespace tag = zyp::tag;
constexpr bool kReal = zyp::cfg::kReal;
const std::string kLead = zyp::cfg::kLead;

std::unique_ptr<State> fresh() { return zyptest::fresh_state(); }

void setline(State& S, const std::string& t) { zyptest::set_line(S, t); }

using zyptest::kind_line;

std::string kind3(const char* t) { return kLead + t; }
std::string kind4(const char* t) {
  return kLead + t + " is too small for your problem.  Recompile with bigger " + t;
}

#define EXPECT_FATAL(S, stmt, line)          \
  do {                                       \
    (S).out.clear();                         \
    EXPECT_TRUE(zyptest::reported((S), [&] { stmt; })); \
    EXPECT_EQ(kind_line((S).out), (line));   \
  } while (0)

// ------------------------------------------------------------ searches

TEST(InputScan, PlainSearches) {
  auto S = fresh();
  struct Case {
    const char* line;
    char what;  // 'c' fndch '=', 'l' fndlet, 'b' fndnb, 'd' fndnd
    int start, end, want;
  } cases[] = {
      {"np 3", 'c', 1, 127, -1},        // no "=" on the line
      {"np = 3", 'c', 1, 127, 4},
      {"np = 3", 'c', 5, 127, -1},      // searches only upwards
      {"a = b = c", 'c', 5, 127, 7},
      {"_1x", 'l', 1, 127, 3},          // "_" and digits are not letters
      {"12 Ab", 'l', 1, 127, 4},        // capitals are letters
      {"12 Ab", 'l', 1, 3, -1},         // the range bounds the search
      {"   x", 'b', 1, 127, 4},
      {"", 'b', 1, 127, -1},
      {"x", 'b', 127, 127, -1},
      {"12345", 'd', 1, 5, -1},         // only digits in the range
      {"12345", 'd', 1, 127, 6},        // the blank after them
      {"x12", 'd', 1, 127, 1},          // starts with a letter
      {"9\t", 'd', 1, 127, 2},          // a tab is neither digit nor blank
      {"abc", 'l', 3, 2, -1},           // empty range
      {"abc", 'b', 200, 127, -1},       // empty range past the line
      {"abc", 'b', 0, -1, -1},          // empty range before the line
  };
  for (const auto& c : cases) {
    setline(*S, c.line);
    int got = 0;
    switch (c.what) {
      case 'c': got = zyp::fndch(*S, c.start, c.end, '='); break;
      case 'l': got = zyp::fndlet(*S, c.start, c.end); break;
      case 'b': got = zyp::fndnb(*S, c.start, c.end); break;
      case 'd': got = zyp::fndnd(*S, c.start, c.end); break;
    }
    EXPECT_EQ(got, c.want) << c.what << " on [" << c.line << "] " << c.start << ".." << c.end;
  }
}

TEST(InputScan, ColumnClasses) {
  auto S = fresh();
  for (char c = 'a'; c <= 'z'; ++c) EXPECT_TRUE(zyp::isletter(*S, c));
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_TRUE(zyp::isletter(*S, c));
  for (char c = '0'; c <= '9'; ++c) {
    EXPECT_TRUE(zyp::isdigitc(*S, c));
    EXPECT_FALSE(zyp::isletter(*S, c));
  }
  for (char c : std::string(" _?.@[`{/:\t")) {
    EXPECT_FALSE(zyp::isletter(*S, c)) << c;
    EXPECT_FALSE(zyp::isdigitc(*S, c)) << c;
  }
  EXPECT_FALSE(zyp::isletter(*S, static_cast<char>(0xe9)));
}

TEST(InputScan, RangeLeavingTheLineEndsTheRun) {
  auto S = fresh();
  setline(*S, "maxe 4");
  EXPECT_FATAL(*S, zyp::fndnb(*S, 0, 127), kind3(tag::scan1));
  EXPECT_FATAL(*S, zyp::fndch(*S, 120, 128, '='), kind3(tag::scan1));
  EXPECT_FATAL(*S, zyp::nxtnb(*S, -5, 3), kind3(tag::scan1));
}

TEST(InputScan, StrictSearchesEndTheRun) {
  auto S = fresh();
  setline(*S, "np 3");
  EXPECT_EQ(zyp::nxt(*S, 1, 127, ' '), 3);
  EXPECT_EQ(zyp::nxtch(*S, 2, 127), 2);
  EXPECT_EQ(zyp::nxtnb(*S, 3, 127), 4);
  EXPECT_FATAL(*S, zyp::nxtch(*S, 3, 127), kind3(tag::nxtch));
  EXPECT_FATAL(*S, zyp::nxtnb(*S, 5, 127), kind3(tag::nxtnb));
  EXPECT_FATAL(*S, zyp::nxtnb(*S, 4, 3), kind3(tag::nxtnb));  // empty range

  EXPECT_FATAL(*S, zyp::nxt(*S, 3, 127, '='), kind3(tag::nxt));
  if (kReal) {
    // The real program says what it looked for before the report.
    EXPECT_EQ(S->out.substr(0, S->out.find('\n')), " nxt did not find = in    3 127");
  } else {
    EXPECT_EQ(S->out.rfind(" " + std::string(tag::nxt), 0), 0u);
  }
}

// ------------------------------------------------------------ batches

std::unique_ptr<State> with_input(std::initializer_list<const char*> lines) {
  auto S = fresh();
  for (const char* l : lines) S->input.emplace_back(l);
  return S;
}

std::string batch_report(int lines, int labels, int chars) {
  return kLead + "number of lines in input file=" + zyp::fi(lines, 5) +
         " labels=" + zyp::fi(labels, 2) + "  characters=" + zyp::fi(chars, 6) + "\n";
}

TEST(InputBatch, StoresLinesAndReports) {
  auto S = with_input({"order e x", "   lab x", "", "end input", "print y"});
  S->nlines = 4;  // carried over from earlier batches
  zyp::readin(*S);
  EXPECT_EQ(S->out, batch_report(4, 1, 9 + 8 + 1 + 9 + 1));
  EXPECT_EQ(S->nlin, 4);
  EXPECT_EQ(S->nlines, 8);
  EXPECT_EQ(S->line, 0);
  EXPECT_EQ(S->inpos, 4u);  // the next batch starts after "end input"
  // Leading blanks are kept, trailing ones dropped; a blank line is one blank.
  auto stored = [&](int k) {
    return std::string(S->linch + S->ilb[k], static_cast<size_t>(S->ile[k] - S->ilb[k] + 1));
  };
  EXPECT_EQ(stored(1), "order e x");
  EXPECT_EQ(stored(2), "   lab x");
  EXPECT_EQ(stored(3), " ");
  EXPECT_EQ(stored(4), "end input");
  // The label is the name after "lab", defined at its line.
  EXPECT_EQ(S->nlab, 1);
  EXPECT_EQ(S->lablen[1], 1);
  EXPECT_EQ(S->labnam[1][0], 'x');
  EXPECT_EQ(S->lablin[1], 2);
  // A label the batch does not define (named by a goto or call) is new
  // and undefined.
  setline(*S, "y");
  EXPECT_EQ(zyp::numl(*S, 1, 127).num, 2);
  EXPECT_EQ(S->lablin[2], -1);
}

TEST(InputBatch, LabelsOfAnEarlierBatchAreForgotten) {
  auto S = fresh();
  S->input = {"lab a", "proc b", "ret", "flush", "print x", "flush"};
  zyp::readin(*S);
  EXPECT_EQ(S->nlab, 2);
  zyp::readin(*S);
  EXPECT_EQ(S->nlab, 0);
  for (const char* name : {"a", "b"}) {
    setline(*S, name);
    const int k = zyp::numl(*S, 1, 127).num;
    EXPECT_EQ(S->lablin[k], -1) << name;
  }
}

TEST(InputBatch, WhichLinesEndABatch) {
  struct Case {
    const char* line;
    bool ends;
  } cases[] = {
      {"end input", true},   {"  end in", true},  {"flush", true},
      {"flu", true},         {"end", false},      {"endinput", false},
      {"end  input", false}, {"fl", false},       {"f", false},
      {"End input", false},  {"end out", false},
  };
  for (const auto& c : cases) {
    auto S = with_input({c.line, "end input"});
    zyp::readin(*S);
    EXPECT_EQ(S->nlin, c.ends ? 1 : 2) << c.line;
  }
  // The one-character forms never end a batch nor define a label.
  auto S = with_input({"e", "l", "end input"});
  zyp::readin(*S);
  EXPECT_EQ(S->nlin, 3);
  EXPECT_EQ(S->nlab, 0);
}

TEST(InputBatch, ProceduresAndLabels) {
  auto S = with_input({"proc sq", "ret", "label loop", "pro2 k", "end input"});
  zyp::readin(*S);
  ASSERT_EQ(S->nlab, 3);
  EXPECT_EQ(S->lablin[1], 1);
  EXPECT_EQ(S->lablin[2], 3);
  EXPECT_EQ(S->lablin[3], 4);
  EXPECT_EQ(std::string(S->labnam[2], 4), "loop");
  // A new batch forgets the labels of the last one.
  S->input.push_back("flush");
  zyp::readin(*S);
  EXPECT_EQ(S->nlab, 0);
  EXPECT_EQ(S->lablin[1], -1);
  EXPECT_EQ(S->nlin, 1);
}

TEST(InputBatch, Faults) {
  {
    auto S = with_input({"lab a", "lab b", "lab a", "end input"});
    EXPECT_FATAL(*S, zyp::readin(*S), kind3(tag::readin1));
    EXPECT_EQ(S->out.substr(0, S->out.find('\n')), kLead + "duplicate label: a");
  }
  {  // the end of the file inside a batch
    auto S = with_input({"order x", "end"});
    EXPECT_FATAL(*S, zyp::readin(*S), kind3(tag::readin3));
    EXPECT_EQ(S->nlin, 2);
  }
  {  // a label line without a name, or with a name running to the end
    auto S = with_input({"lab 12", "end input"});
    EXPECT_FATAL(*S, zyp::readin(*S), kind3(tag::nxtch));
    auto T = with_input({"lab", "end input"});  // blanks only after the word
    EXPECT_FATAL(*T, zyp::readin(*T), kind3(tag::nxtch));
    auto V = fresh();  // no blank after the keyword
    V->input = {"label" + std::string(122, 'q'), "end input"};
    EXPECT_FATAL(*V, zyp::readin(*V), kind3(tag::nxt));
    std::string longl = "lab " + std::string(123, 'q');  // 127 columns, no blank after
    auto U = fresh();
    U->input = {longl, "end input"};
    EXPECT_FATAL(*U, zyp::readin(*U), kind3(tag::nxt));
  }
}

TEST(InputBatch, CapacitiesAtTheLimitAndOnePast) {
  const int ninl = zyp::kDefaultCaps.ninl;
  {
    auto S = fresh();
    for (int k = 1; k < ninl; ++k) S->input.push_back("x");
    S->input.push_back("end input");
    zyp::readin(*S);
    EXPECT_EQ(S->nlin, ninl);
  }
  {
    auto S = fresh();
    for (int k = 1; k <= ninl; ++k) S->input.push_back("x");
    S->input.push_back("end input");
    EXPECT_FATAL(*S, zyp::readin(*S), kind4(tag::NINL));
    EXPECT_EQ(S->nlin, ninl + 1);
  }
  {  // NINCH: 62 lines of 127 characters fill 7874; the next line must fit
    auto fill = [](State& S, int last) {
      for (int k = 0; k < 62; ++k) S.input.push_back(std::string(127, 'z'));
      S.input.push_back(std::string(static_cast<size_t>(last), 'y'));
      S.input.push_back("end input");
    };
    auto S = fresh();
    fill(*S, 8000 - 7874 - 9);  // leaves exactly room for "end input"
    zyp::readin(*S);
    EXPECT_EQ(S->ile[S->nlin], 8000);
    auto T = fresh();
    fill(*T, 8000 - 7874 - 8);
    EXPECT_FATAL(*T, zyp::readin(*T), kind4(tag::NINCH));
  }
  {  // NLAB labels in one batch are accepted, one more is not
    auto S = fresh();
    for (int k = 1; k <= zyp::kDefaultCaps.nlab; ++k) S->input.push_back("lab L" + std::to_string(k));
    S->input.push_back("end input");
    zyp::readin(*S);
    EXPECT_EQ(S->nlab, zyp::kDefaultCaps.nlab);
    S->input.clear();
    S->inpos = 0;
    for (int k = 1; k <= zyp::kDefaultCaps.nlab + 1; ++k) S->input.push_back("lab L" + std::to_string(k));
    S->input.push_back("end input");
    EXPECT_FATAL(*S, zyp::readin(*S), kind4(tag::NLAB));
  }
}

TEST(InputBatch, LongLinesAreCut) {
  std::string l = "c" + std::string(125, ' ') + "xy";  // x in column 127
  auto S = fresh();
  S->input = {l, "end input"};
  zyp::readin(*S);
  EXPECT_EQ(S->ile[1] - S->ilb[1] + 1, 127);
  EXPECT_EQ(S->linch[S->ile[1]], 'x');
}

// ------------------------------------------------------------ fetching

TEST(InputFetch, CommentsAndLeftJustification) {
  struct Case {
    const char* stored;
    bool skip;
    const char* cline;  // columns 1.. up to the last non-blank
  } cases[] = {
      {"   print f", false, "print f"},
      {"print f ; note", false, "print f"},
      {"; note", true, ""},
      {"* whole line", true, ""},
      {" * not a comment", false, "* not a comment"},
      {" ", true, ""},
      {"def x = 1;2", false, "def x = 1"},
  };
  for (const auto& c : cases) {
    auto S = with_input({c.stored, "end input"});
    zyp::readin(*S);
    S->out.clear();
    EXPECT_EQ(zyp::nxtlin(*S), c.skip) << c.stored;
    EXPECT_EQ(S->line, 1);
    std::string got(S->cline + 1, zyp::NCOL);
    std::string want = c.cline;
    want.resize(zyp::NCOL, ' ');
    EXPECT_EQ(got, want) << c.stored;
    // cline0 keeps the raw line, comments included.
    std::string raw(S->cline0 + 1, zyp::NCOL), wraw = c.stored;
    wraw.resize(zyp::NCOL, ' ');
    EXPECT_EQ(raw, wraw);
    zyp::echo(*S);
    std::string e = c.stored;
    while (e.size() > 1 && e.back() == ' ') e.pop_back();
    EXPECT_EQ(S->out, kLead + e + "\n");
  }
}

TEST(InputFetch, PastTheLastStoredLineEndsTheRun) {
  auto S = with_input({"proc p", "end input"});
  zyp::readin(*S);
  EXPECT_FALSE(zyp::nxtlin(*S));
  EXPECT_FALSE(zyp::nxtlin(*S));
  EXPECT_FATAL(*S, zyp::nxtlin(*S), kind3(tag::nxtlin1));
}

// ------------------------------------------------------------ names

std::string name_of(const State& S, int v) {
  return std::string(S.pv[v], static_cast<size_t>(S.lpv[v]));
}

TEST(InputNames, ReadingAName) {
  struct Case {
    const char* line;
    int start, end;
    int first, last;
  } cases[] = {
      {"x+y", 1, 127, 1, 1},     {"x1 y", 1, 127, 1, 2},
      {"+x", 1, 127, 2, 2},      {"A?0 = 1", 1, 127, 1, 3},
      {"x.1*y", 1, 127, 1, 3},   {"f(x)_2/z", 1, 127, 1, 6},
      {"  ab^2", 1, 127, 3, 4},  {"abcdef", 1, 3, 1, 3},  // ends at `end`
      {"q=r", 1, 127, 1, 1},     {"u-v", 1, 127, 1, 1},
  };
  for (const auto& c : cases) {
    auto S = fresh();
    setline(*S, c.line);
    zyp::Name n = zyp::numv(*S, c.start, c.end);
    EXPECT_EQ(n.first, c.first) << c.line;
    EXPECT_EQ(n.last, c.last) << c.line;
    EXPECT_EQ(n.num, 2) << c.line;
    EXPECT_EQ(S->nv, 2);
  }
}

TEST(InputNames, EnteringAndFinding) {
  auto S = fresh();
  auto look = [&](const std::string& t) {
    setline(*S, t);
    return zyp::numv(*S, 1, 127).num;
  };
  EXPECT_EQ(look("x"), 2);
  EXPECT_EQ(look("X"), 3);  // case counts
  EXPECT_EQ(look(" x "), 2);
  EXPECT_EQ(look("x2"), 4);
  EXPECT_EQ(look("x2^3"), 4);
  EXPECT_EQ(S->nv, 4);
  EXPECT_EQ(name_of(*S, 3), "X");
  EXPECT_EQ(name_of(*S, 4), "x2");
  EXPECT_EQ(std::string(S->pv[4], zyp::NAMEL), "x2" + std::string(zyp::NAMEL - 2, ' '));
  // Labels live in their own table.
  setline(*S, "x");
  zyp::Name l = zyp::numl(*S, 1, 127);
  EXPECT_EQ(l.num, 1);
  EXPECT_EQ(S->nlab, 1);
  EXPECT_EQ(S->lablin[1], -1);  // named, not defined
  EXPECT_EQ(zyp::numl(*S, 1, 127).num, 1);
  EXPECT_EQ(S->nv, 4);
}

TEST(InputNames, SumsAreSearchedFirstFromTheTopPosition) {
  // Names are unique in a sound store; equal names here make the order of
  // the searches visible.
  auto S = fresh();
  for (int v = 2; v <= 4; ++v) {
    std::memset(S->pv[v], ' ', zyp::NAMEL);
    S->pv[v][0] = 'a';
    S->lpv[v] = 1;
  }
  S->nv = 4;
  setline(*S, "a");
  EXPECT_EQ(zyp::numv(*S, 1, 127).num, 2);  // no sums: by number
  S->ns = 3;
  S->iosi[2] = 4, S->ios[4] = 2, S->isb[4] = 2;
  S->iosi[3] = 3, S->ios[3] = 3, S->isb[3] = 3;
  EXPECT_EQ(zyp::numv(*S, 1, 127).num, 3);  // the sum at position 3
  S->iosi[2] = 3, S->ios[3] = 2;
  S->iosi[3] = 4, S->ios[4] = 3;
  EXPECT_EQ(zyp::numv(*S, 1, 127).num, 4);
}

TEST(InputNames, TablesAtTheLimitAndOnePast) {
  auto S = fresh();
  // "?" counts: a script enters NVAR - 1 names of its own.
  for (int k = 1; k < zyp::kDefaultCaps.nvar; ++k) {
    setline(*S, "v" + std::to_string(k));
    EXPECT_EQ(zyp::numv(*S, 1, 127).num, k + 1);
  }
  EXPECT_EQ(S->nv, zyp::kDefaultCaps.nvar);
  setline(*S, "v7");  // known names do not count
  EXPECT_EQ(zyp::numv(*S, 1, 127).num, 8);
  setline(*S, "w");
  EXPECT_FATAL(*S, zyp::numv(*S, 1, 127), kind4(tag::NVAR));

  auto T = fresh();
  for (int k = 1; k <= zyp::kDefaultCaps.nlab; ++k) {
    setline(*T, "L" + std::to_string(k));
    EXPECT_EQ(zyp::numl(*T, 1, 127).num, k);
  }
  setline(*T, "L1");
  EXPECT_EQ(zyp::numl(*T, 1, 127).num, 1);
  setline(*T, "M");
  EXPECT_FATAL(*T, zyp::numl(*T, 1, 127), kind4(tag::NLAB));
}

TEST(InputNames, Faults) {
  auto S = fresh();
  const std::string fits(zyp::NAMEL, 'n');
  setline(*S, fits + " = 1");
  EXPECT_EQ(zyp::numv(*S, 1, 127).last, zyp::NAMEL);
  EXPECT_EQ(zyp::numl(*S, 1, 127).last, zyp::NAMEL);
  setline(*S, fits + "m = 1");  // one character longer than a name slot
  EXPECT_FATAL(*S, zyp::numv(*S, 1, 127), kind3(tag::name1));
  EXPECT_FATAL(*S, zyp::numl(*S, 1, 127), kind3(tag::name1));
  EXPECT_EQ(S->nv, 2);

  setline(*S, "x");
  EXPECT_FATAL(*S, zyp::numv(*S, 5, 4), kind3(tag::numv));
  EXPECT_FATAL(*S, zyp::numl(*S, 5, 4), kind3(tag::numl));
  setline(*S, "12 + 3");
  EXPECT_FATAL(*S, zyp::numv(*S, 1, 127), kind3(tag::nxtch));
}

}  // namespace
