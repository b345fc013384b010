// zypbig writes what zyprat writes on every script that zyprat finishes
// without an overflow report. Every golden script is run as it is and in
// variants with other numbers (whole numbers, fractions, decimals drawn
// with a fixed seed), by both programs; the outputs must be the same bytes
// apart from the clock fields, unless zyprat stopped on an overflow.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "text_file.h"

namespace fs = std::filesystem;

namespace {

// Output of `program` on the script, the clock fields left out; "" when
// the run took longer than 10 seconds (a variant may loop long).
std::string run(const std::string& program, const fs::path& script) {
  const std::string cmd =
      "timeout 10 '" + program + "' '" + script.string() + "' 2>/dev/null";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return "<not run>";
  std::string out, line;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
  const int status = pclose(p);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 124) return "";
  std::istringstream in(out);
  std::string kept;
  while (std::getline(in, line))
    if (line.rfind(" job run", 0) != 0 && line.rfind(" time used=", 0) != 0 &&
        line.rfind("          t=", 0) != 0)
      kept += line + "\n";
  return kept;
}

bool overflow(const std::string& out) {
  for (const char* t : {"\n  ovflow1\n", "\n  taylor7\n", "\n    coef3\n", "\n print3  \n"})
    if (out.find(t) != std::string::npos) return true;
  return false;
}

// The script with each number replaced by a draw, or kept.
std::string variant(const std::string& script, std::mt19937& rng) {
  static const std::regex number(R"(\b\d+\b)");
  std::string out;
  auto it = std::sregex_iterator(script.begin(), script.end(), number);
  size_t at = 0;
  for (; it != std::sregex_iterator(); ++it) {
    out += script.substr(at, static_cast<size_t>(it->position()) - at);
    const unsigned r = rng() % 10;
    if (r < 3) out += std::to_string(rng() % 100000);
    else if (r < 4) out += std::to_string(1 + rng() % 9) + "/" + std::to_string(1 + rng() % 9);
    else if (r < 5) out += std::to_string(rng() % 1000) + "." + std::to_string(rng() % 1000);
    else out += it->str();
    at = static_cast<size_t>(it->position() + it->length());
  }
  return out + script.substr(at);
}

TEST(BigVsRat, SameOutputWhereZypratDoesNotOverflow) {
  std::vector<fs::path> scripts;
  for (auto& e : fs::directory_iterator(ZYP_GOLDEN_DIR))
    if (fs::exists(e.path() / "zypin")) scripts.push_back(e.path() / "zypin");
  std::sort(scripts.begin(), scripts.end());
  ASSERT_GT(scripts.size(), 100u);
  const fs::path dir = fs::temp_directory_path() / ("zyp_big_vs_rat_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::mt19937 rng(2026);
  int compared = 0;
  for (const auto& s : scripts) {
    const std::string text = zyptest::read_file(s);
    for (int k = 0; k < 3; ++k) {
      const fs::path f = dir / "case.zyp";
      std::ofstream(f, std::ios::binary) << (k == 0 ? text : variant(text, rng));
      const std::string rat = run(ZYPRAT, f);
      if (rat.empty() || overflow(rat)) continue;
      const std::string big = run(ZYPBIG, f);
      ++compared;
      if (rat != big) {
        ADD_FAILURE() << s.parent_path().filename() << " variant " << k << ":\n" << zyptest::read_file(f);
        fs::copy_file(f, dir / ("differs" + std::to_string(compared) + ".zyp"));
      }
    }
  }
  EXPECT_GT(compared, 600);
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
