// The table of fatal report tags: every tag of every build profile has
// exactly one entry, and every entry reads as a clause after "...: ".
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "driver/driver.h"

namespace {

namespace fs = std::filesystem;

// Source folder of the build profiles, found from this file's own path.
fs::path driver_dir() {
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "src" / "driver";
}

// The texts of the tags declared in one profile (namespace zyp::tag); none
// when the profile declares no tags of its own.
std::vector<std::string> tags_of(const fs::path& header) {
  std::ifstream in(header);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::vector<std::string> out;
  const auto ns = text.find("namespace zyp::tag");
  if (ns == std::string::npos) return out;
  static const std::regex decl(R"re(inline constexpr const char \w+\[\] = "([^"]*)";)re");
  const std::string body = text.substr(ns);
  for (std::sregex_iterator it(body.begin(), body.end(), decl), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

std::string folded(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(Reports, EveryTagOfEveryProfileHasAnEntryAndEveryEntryIsUsed) {
  std::set<const zyp::ReportText*> used;
  int profiles = 0;
  for (const auto& f : fs::directory_iterator(driver_dir())) {
    const std::string name = f.path().filename().string();
    if (name.rfind("build_", 0) != 0 || f.path().extension() != ".h") continue;
    const auto tags = tags_of(f.path());
    if (tags.empty()) continue;  // a profile that takes its tags from another
    ++profiles;
    EXPECT_GT(tags.size(), 100u) << name << ": tag declarations not all found";
    for (const auto& t : tags) {
      EXPECT_EQ(t.size(), 8u) << name << ": \"" << t << "\"";
      const zyp::ReportText* r = zyp::report_text(t);
      EXPECT_NE(r, nullptr) << name << ": no entry for \"" << t << "\"";
      if (r) used.insert(r);
    }
  }
  EXPECT_GE(profiles, 2);
  for (int i = 0; i < zyp::kReportCount; ++i)
    EXPECT_TRUE(used.count(&zyp::kReports[i])) << "no build raises \"" << zyp::kReports[i].tag << "\"";
}

TEST(Reports, EntriesAreUniqueAndReadAsClauses) {
  std::map<std::string, int> seen;
  for (int i = 0; i < zyp::kReportCount; ++i) {
    const zyp::ReportText& r = zyp::kReports[i];
    const std::string tag = r.tag;
    EXPECT_EQ(++seen[folded(tag)], 1) << "duplicate entry \"" << tag << "\"";
    EXPECT_FALSE(tag.empty() || tag.front() == ' ' || tag.back() == ' ') << "\"" << tag << "\"";
    for (const char* text : {r.reason, r.remedy}) {
      const std::string s = text;
      EXPECT_FALSE(s.empty()) << tag;
      if (s.empty()) continue;
      EXPECT_NE(s.back(), '.') << tag << ": " << s;
      EXPECT_NE(s.back(), ' ') << tag << ": " << s;
      EXPECT_EQ(s.find('\n'), std::string::npos) << tag;
    }
    EXPECT_FALSE(std::isupper(static_cast<unsigned char>(r.reason[0]))) << tag << ": " << r.reason;
  }
}

TEST(Reports, LookupIgnoresBlanksAndCaseButNotInnerBlanks) {
  const zyp::ReportText* a = zyp::report_text("NTERM   ");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, zyp::report_text("nterm   "));
  EXPECT_EQ(zyp::report_text("  max jp"), zyp::report_text("max jp  "));
  EXPECT_NE(zyp::report_text("max jp  "), nullptr);
  EXPECT_EQ(zyp::report_text("maxjp"), nullptr);
  EXPECT_EQ(zyp::report_text("nterm2"), nullptr);
  EXPECT_EQ(zyp::report_text(""), nullptr);
  // The build's own spelling reaches its entry.
  EXPECT_NE(zyp::report_text(zyp::tag::copyt2), nullptr);
  EXPECT_NE(zyp::report_text(zyp::tag::print3d), nullptr);
}

}  // namespace
