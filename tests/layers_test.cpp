// The include graph of src/ is the architecture: each folder is a layer and
// may include only the public header of a folder below it (its own folder's
// headers are free). A folder's other headers are private to it. Beyond the
// includes: the engine reads no command line, only the store writes its
// tops, and what a public header declares its own folder defines (so no
// layer depends on one above it at link time).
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
    {"export", 4},                     // JSON, TeX, expressions, Fortran and C
    {"subst", 5},                      // substitution
    {"calculus", 6},                   // derivatives, Taylor, quotients
    {"command", 7},                    // the command table and handlers
    {"monitor", 8},                    // command loop and the run entry
    {"cli", 9},                        // the program: command line and files
    {"lib", 10},                       // the library facade (include/zyp/zyp.h)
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

// The lines of a source with its comments and string literals blanked.
std::vector<std::string> code_lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  std::string l;
  bool block = false;
  while (std::getline(in, l)) {
    std::string c;
    for (size_t i = 0; i < l.size(); ++i) {
      if (block) {
        if (l.compare(i, 2, "*/") == 0) block = false, ++i;
        continue;
      }
      if (l.compare(i, 2, "/*") == 0) { block = true; ++i; continue; }
      if (l.compare(i, 2, "//") == 0) break;
      if (l[i] == '"' || l[i] == '\'') {
        const char q = l[i];
        c += q;
        for (++i; i < l.size() && l[i] != q; ++i)
          if (l[i] == '\\') ++i;
        c += q;
        continue;
      }
      c += l[i];
    }
    out.push_back(c);
  }
  return out;
}

// Sources and headers of one folder.
std::vector<fs::path> files_of(const std::string& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(kSrc / folder))
    if (e.is_regular_file()) out.push_back(e.path());
  return out;
}

// The engine works on numbers, variable numbers and term ranges: it calls
// none of the column scanner, the name readers, the number, coefficient and
// term readers or the line fetchers, and does not look at the command line.
TEST(Layers, TheEngineReadsNoCommandLine) {
  const std::regex reader(
      R"(\b(nxt|nxtch|nxtnb|fndch|fndlet|fndnb|fndnd|numv|numl|idigit|getint|getbound|getexp|rdcoef|term|readin|nxtlin)\s*\(|\bcline0?\b)");
  int files = 0;
  for (const char* folder : {"coef", "store", "algebra", "output", "export", "subst", "calculus"}) {
    for (const auto& f : files_of(folder)) {
      ++files;
      const auto lines = code_lines(f);
      for (size_t n = 0; n < lines.size(); ++n) {
        std::smatch m;
        if (std::regex_search(lines[n], m, reader))
          ADD_FAILURE() << fs::relative(f, kSrc).string() << ":" << n + 1 << " uses "
                        << m[0] << " (a reader: the command layer calls it)";
      }
    }
  }
  EXPECT_GT(files, 20);
}

// nt and itetop change only through store/ (newtrm, settop, mark and
// release, the compaction).
TEST(Layers, OnlyTheStoreWritesItsTops) {
  const std::regex write(
      R"((\b\w+(\.|->)(nt|itetop)\s*([-+*/]?=[^=]|\+\+|--))|((\+\+|--)\s*\w+(\.|->)(nt|itetop)\b))");
  for (const auto& e : fs::recursive_directory_iterator(kSrc)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), kSrc).string();
    if (rel.rfind("store/", 0) == 0) continue;
    const auto lines = code_lines(e.path());
    for (size_t n = 0; n < lines.size(); ++n)
      if (std::regex_search(lines[n], write))
        ADD_FAILURE() << rel << ":" << n + 1 << " writes a store top: " << lines[n];
  }
}

// Every routine a public header declares is defined in its own folder: a
// definition elsewhere (as when the fatal report lived with the run entry)
// is a dependency the includes do not show.
TEST(Layers, PublicRoutinesAreDefinedInTheirFolder) {
  const std::regex decl(R"(^(?:\[\[\w+\]\]\s*)?[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]([A-Za-z_]\w*)\s*\([^;{]*\)\s*(const\s*)?;\s*$)");
  int checked = 0;
  for (const auto& e : fs::directory_iterator(kSrc)) {
    if (!e.is_directory()) continue;
    const std::string folder = e.path().filename().string();
    const fs::path header = e.path() / (folder + ".h");
    if (!fs::exists(header)) continue;
    std::string defs;  // the folder's code, one text
    for (const auto& f : files_of(folder))
      for (const auto& l : code_lines(f)) defs += l + "\n";
    for (const auto& l : code_lines(header)) {
      std::smatch m;
      if (!std::regex_match(l, m, decl)) continue;
      const std::string name = m[1];
      if (name == "operator") continue;
      // A definition: the name, its parameters and then a body.
      const std::regex def("\\b" + name + R"(\s*\([^;{}]*\)\s*(const\s*)?\{)");
      ++checked;
      EXPECT_TRUE(std::regex_search(defs, def))
          << name << " (declared in src/" << folder << "/" << folder << ".h) is defined elsewhere";
    }
  }
  EXPECT_GT(checked, 60);
}

}  // namespace
