// The documentation against the programs: the manual's table of fatal
// reports is the programs' own table (kReports), the man page renders
// without warnings and has its sections, the manual and the man page list
// the same options, and relative links lead to files that exist.
//
// docs_test --report-table prints the table in the manual's form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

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

// The long options a text names (--name), with -o, -h and -V.
std::set<std::string> options_in(const std::string& text) {
  std::set<std::string> o;
  const std::regex opt(R"(--([a-z]+))");
  for (std::sregex_iterator it(text.begin(), text.end(), opt), end; it != end; ++it) o.insert((*it)[1]);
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
