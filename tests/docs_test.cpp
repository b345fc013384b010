// The documentation against the programs: the manual's table of fatal
// reports is the programs' own table (kReports), the man page renders
// without warnings and has its sections, the manual and the man page list
// the same options, relative links lead to files that exist, the README's
// small example prints what the README shows, and the release and
// --version output the documents show are the programs'.
//
// docs_test --report-table prints the table in the manual's form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "driver/driver.h"
#include "text_file.h"

namespace {

namespace fs = std::filesystem;
const fs::path kSrc = ZYP_SOURCE_DIR;

const char* kTableBegin = "<!-- report-table begin -->";
const char* kTableEnd = "<!-- report-table end -->";

std::string table_row(const zyp::ReportText& r) {
  return std::string("| `") + r.tag + "` | " + r.reason + " | " + r.remedy + " |";
}

TEST(Manual, ReportTableIsTheProgramsTable) {
  const std::string m = zyptest::read_file(kSrc / "docs/manual.md");
  const size_t b = m.find(kTableBegin), e = m.find(kTableEnd);
  ASSERT_NE(b, std::string::npos) << "no " << kTableBegin << " in docs/manual.md";
  ASSERT_NE(e, std::string::npos);
  ASSERT_LT(b, e);
  std::map<std::string, std::pair<std::string, std::string>> manual;
  const std::regex row(R"re(^\| `([^`]+)` \| (.*) \| (.*) \|$)re");
  std::istringstream in(m.substr(b, e - b));
  for (std::string line; std::getline(in, line);) {
    std::smatch g;
    if (!std::regex_match(line, g, row)) continue;
    EXPECT_TRUE(manual.emplace(g[1], std::make_pair(g[2], g[3])).second) << "twice: " << g[1];
  }
  std::set<std::string> known;
  for (int i = 0; i < zyp::kReportCount; ++i) {
    const zyp::ReportText& r = zyp::kReports[i];
    known.insert(r.tag);
    auto it = manual.find(r.tag);
    if (it == manual.end()) {
      ADD_FAILURE() << "manual lacks " << table_row(r);
      continue;
    }
    EXPECT_EQ(it->second.first, r.reason) << r.tag;
    EXPECT_EQ(it->second.second, r.remedy) << r.tag;
  }
  for (const auto& [tag, texts] : manual)
    EXPECT_TRUE(known.count(tag)) << "the manual has \"" << tag << "\", the programs do not";
}

// Lines a command writes on standard error while it runs.
std::string stderr_of(const std::string& cmd) {
  const fs::path err = fs::temp_directory_path() / ("zyp_docs_err_" + std::to_string(::getpid()));
  const int rc = std::system((cmd + " >/dev/null 2>'" + err.string() + "'").c_str());
  std::string text = zyptest::read_file(err);
  fs::remove(err);
  if (rc != 0) text += "\n(exit status " + std::to_string(rc) + ")";
  return text;
}

// The indented code blocks of a Markdown text, each with the prose that
// precedes it (since the block before). Blank lines inside a block are
// kept; the four blanks of indentation are removed.
struct CodeBlock {
  std::string before;
  std::vector<std::string> lines;
};

std::vector<CodeBlock> code_blocks(const std::string& text) {
  std::vector<CodeBlock> blocks;
  CodeBlock cur;
  bool in_code = false, after_blank = true;
  int blanks = 0;  // blank lines since the last line of code
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      after_blank = true;
      if (in_code) ++blanks;
      continue;
    }
    // Indented after a blank line, or within a block: code. Indented right
    // after prose: a continuation of that prose.
    if (line.rfind("    ", 0) == 0 && (in_code || after_blank)) {
      cur.lines.insert(cur.lines.end(), in_code ? blanks : 0, "");
      cur.lines.push_back(line.substr(4));
      in_code = true;
    } else {
      if (in_code) blocks.push_back(std::move(cur)), cur = {};
      cur.before += line + "\n";
      in_code = false;
    }
    blanks = 0;
    after_blank = false;
  }
  if (in_code) blocks.push_back(std::move(cur));
  return blocks;
}

// The part of a Markdown text under a heading ("## Name"), up to the next
// heading of the same or a higher level.
std::string section(const std::string& text, const std::string& heading) {
  const size_t level = heading.find(' ');
  std::string part;
  bool inside = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!inside) {
      inside = line == heading;
      continue;
    }
    const size_t hashes = line.find_first_not_of('#');
    if (hashes > 0 && hashes <= level && hashes < line.size() && line[hashes] == ' ') break;
    part += line + "\n";
  }
  return part;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

const fs::path kPrograms = ZYP_PROGRAM_DIR;

// The README's small example, copied as it stands into a zypin of its own,
// run in each program the text before a shown output names: the run ends
// normally with nothing on standard error, and its zypout holds the shown
// lines in a row.
TEST(Readme, SmallExampleRunsAndPrintsWhatTheReadmeShows) {
  const std::vector<CodeBlock> blocks =
      code_blocks(section(zyptest::read_file(kSrc / "README.md"), "## A small example"));
  ASSERT_GE(blocks.size(), 2u) << "README.md: no script and shown output under \"## A small example\"";
  const std::string script = joined(blocks[0].lines);
  const std::regex program("`(zyp[a-z]+)`");
  std::set<std::string> ran;
  for (size_t i = 1; i < blocks.size(); ++i) {
    const CodeBlock& shown = blocks[i];
    std::vector<std::string> names;
    for (std::sregex_iterator it(shown.before.begin(), shown.before.end(), program), end; it != end; ++it)
      names.push_back((*it)[1]);
    EXPECT_FALSE(names.empty()) << "README.md: no program named before the output\n" << joined(shown.lines);
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      ran.insert(name);
      const fs::path dir = fs::temp_directory_path() / ("zyp_docs_readme_" + std::to_string(::getpid()) + "_" + name);
      fs::remove_all(dir);
      fs::create_directories(dir);
      { std::ofstream(dir / "zypin") << script; }
      const fs::path exe = kPrograms / name;
      ASSERT_TRUE(fs::exists(exe)) << exe;
      EXPECT_EQ(stderr_of("cd '" + dir.string() + "' && '" + exe.string() + "'"), "");
      const std::vector<std::string> out = lines_of(zyptest::read_file(dir / "zypout"));
      fs::remove_all(dir);
      EXPECT_TRUE(std::search(out.begin(), out.end(), shown.lines.begin(), shown.lines.end()) != out.end())
          << "README.md shows\n" << joined(shown.lines) << "the output is\n" << joined(out);
    }
  }
  EXPECT_FALSE(ran.empty());
}

// The release in the man page's title line and the manual's sample of
// --version are what the programs print.
TEST(Docs, ReleaseAndVersionOutputAreThePrograms) {
  const std::string page = zyptest::read_file(kSrc / "man/zyprat.1");
  std::smatch th;
  ASSERT_TRUE(std::regex_search(page, th, std::regex(R"re((^|\n)\.TH \S+ 1 \S+ "zyp ([^"]+)")re")));
  EXPECT_EQ(th[2], ZYP_VERSION) << "man/zyprat.1 .TH names another release";

  const std::vector<CodeBlock> blocks =
      code_blocks(section(zyptest::read_file(kSrc / "docs/manual.md"), "### The version"));
  ASSERT_FALSE(blocks.empty()) << "docs/manual.md: no sample under \"### The version\"";
  const fs::path out = fs::temp_directory_path() / ("zyp_docs_version_" + std::to_string(::getpid()));
  const std::string cmd = "'" + (kPrograms / "zyprat").string() + "' --version >'" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string printed = zyptest::read_file(out);
  fs::remove(out);
  EXPECT_EQ(joined(blocks[0].lines), printed);
}

TEST(ManPage, RendersWithoutWarningsAndHasItsSections) {
  const fs::path page = kSrc / "man/zyprat.1";
  const std::string text = zyptest::read_file(page);
  for (const char* s : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES",
                        "SEE ALSO"})
    EXPECT_TRUE(std::regex_search(text, std::regex(std::string("(^|\n)\\.SH \"?") + s + "\"?\n")))
        << "section " << s;
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
  EXPECT_EQ(stderr_of("groff -ww -man -Tutf8 '" + page.string() + "'"), "");
}

// The long options a text names (--name), with -o, -h and -V; a line that
// is a command of the build tools (cmake --install ...) names theirs.
std::set<std::string> options_in(const std::string& text) {
  std::set<std::string> o;
  const std::regex opt(R"(--([a-z]+))");
  const std::regex tool(R"(^ *(cmake|ctest|cpack|sudo|apt|apt-get) )");
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, tool)) continue;
    for (std::sregex_iterator it(line.begin(), line.end(), opt), end; it != end; ++it) o.insert((*it)[1]);
  }
  return o;
}

TEST(ManPage, NamesTheOptionsTheManualNames) {
  std::string page = zyptest::read_file(kSrc / "man/zyprat.1");
  // In the page a hyphen is written \- .
  page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
  const std::set<std::string> man = options_in(page);
  const std::set<std::string> manual = options_in(zyptest::read_file(kSrc / "docs/manual.md"));
  EXPECT_EQ(man, manual);
  for (const char* o : {"help", "version", "output", "nterm", "ntot", "nvar", "ninch", "ninl", "nlab", "nder"})
    EXPECT_TRUE(man.count(o)) << "--" << o;
}

TEST(Docs, RelativeLinksLeadToFiles) {
  const std::regex link(R"(\]\(([^)#:]+)(#[^)]*)?\))");
  for (const char* doc : {"README.md", "docs/manual.md", "docs/commands.md"}) {
    const std::string text = zyptest::read_file(kSrc / doc);
    EXPECT_FALSE(text.empty()) << doc;
    const fs::path dir = (kSrc / doc).parent_path();
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it)
      EXPECT_TRUE(fs::exists(dir / (*it)[1].str())) << doc << ": " << (*it)[1];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--report-table") {
    std::cout << "| Tag | What went wrong | What to do |\n|---|---|---|\n";
    for (int i = 0; i < zyp::kReportCount; ++i) std::cout << table_row(zyp::kReports[i]) << "\n";
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
