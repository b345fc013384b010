// The include graph of src/ is the architecture: each folder is a layer and
// may include only the public header of a folder below it (its own folder's
// headers are free). A folder's other headers are private to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Layers from the bottom up; folders of one rank may not include each other.
const std::map<std::string, int> kRank = {
    {"driver", 0},                     // run state, build profiles, fatal report
    {"input", 1},                      // batches, scanner, names
    {"coef", 2},                       // coefficient arithmetic
    {"store", 3},                      // term store, tops, registry, canonical order
    {"read", 4},                       // number, coefficient and term readers
    {"algebra", 4}, {"output", 4},     // sum arithmetic; printing and dumps
    {"subst", 5},                      // substitution
    {"calculus", 6},                   // derivatives, Taylor, quotients
    {"command", 7},                    // the command table and handlers
    {"monitor", 8},                    // command loop and the run entry
    {"cli", 9},                        // the program: command line and files
};

// Headers of a folder that others may include.
bool is_public(const std::string& folder, const std::string& file) {
  if (file == folder + ".h") return true;
  return folder == "driver" && file == "state.h";
}

struct Include {
  std::string from, to_folder, to_file;
  int line;
};

std::vector<Include> includes_of(const fs::path& src) {
  std::vector<Include> out;
  const std::regex inc(R"(^\s*#\s*include\s*"([^/"]+)/([^"]+)\")");
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path());
    std::string l;
    int n = 0;
    while (std::getline(in, l)) {
      ++n;
      std::smatch m;
      if (std::regex_search(l, m, inc))
        out.push_back({fs::relative(e.path(), src).string(), m[1], m[2], n});
    }
  }
  return out;
}

const fs::path kSrc = ZYP_SOURCE_DIR "/src";

TEST(Layers, EveryFolderHasARankAndItsHeader) {
  for (const auto& e : fs::directory_iterator(kSrc)) {
    if (!e.is_directory()) continue;
    const std::string f = e.path().filename().string();
    EXPECT_TRUE(kRank.count(f)) << "src/" << f << " has no layer";
    if (f != "cli") {  // the program entry offers nothing to other folders
      EXPECT_TRUE(fs::exists(e.path() / (f + ".h"))) << "src/" << f << "/" << f << ".h";
    }
  }
}

TEST(Layers, IncludesRunDownward) {
  const auto incs = includes_of(kSrc);
  ASSERT_GT(incs.size(), 30u);  // the scan found the sources
  for (const auto& i : incs) {
    const std::string from = i.from.substr(0, i.from.find('/'));
    const std::string where = "src/" + i.from + ":" + std::to_string(i.line) +
                              " includes " + i.to_folder + "/" + i.to_file;
    ASSERT_TRUE(kRank.count(i.to_folder)) << where;
    if (from == i.to_folder) continue;
    EXPECT_LT(kRank.at(i.to_folder), kRank.at(from)) << where << " (up the layers)";
    EXPECT_TRUE(is_public(i.to_folder, i.to_file)) << where << " (a private header)";
  }
}

}  // namespace
