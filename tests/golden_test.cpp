// Golden scripts: every folder under tests/golden holds a script "zypin" and
// the expected "zypout" of each program ("expect.rat", "expect.real"), with
// the clock fields written as tokens. zypbig writes what zyprat writes
// unless zyprat ends on an overflow report: it takes "expect.big" where a
// case has one, else "expect.rat" when that holds no overflow report. The
// store is checked after every command of every script.
//
//   golden_rat                 run all cases (GoogleTest; golden_real, golden_big)
//   golden_rat --print DIR     print the masked output of DIR/zypin
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include "support.h"
#include "text_file.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> cases() {
  std::vector<fs::path> v;
  for (auto& e : fs::directory_iterator(ZYP_GOLDEN_DIR))
    if (e.is_directory() && fs::exists(e.path() / "zypin")) v.push_back(e.path());
  std::sort(v.begin(), v.end());
  return v;
}

// First differing line, for a readable failure.
std::string first_diff(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int n = 1;; ++n) {
    bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
    if (ea && eb) return "";
    if (ea || eb || la != lb)
      return "line " + std::to_string(n) + "\n  expected: [" + (ea ? "<end>" : la) +
             "]\n  actual:   [" + (eb ? "<end>" : lb) + "]";
  }
}

// The reports with which zyprat stops where zypbig goes on: a value
// outside 32 bits, a too long decimal, a too wide denominator.
bool overflow_report(const std::string& out) {
  const std::string k = zyptest::kind_line(out);
  for (const char* t : {" ovflow1", " taylor7", "   coef3", "print3  "})
    if (k == std::string(zyp::cfg::kLead) + t) return true;
  return false;
}

class Golden : public ::testing::TestWithParam<fs::path> {};

TEST_P(Golden, MatchesExpectedOutput) {
  fs::path dir = GetParam();
  const std::string build = zyptest::build_name();
  fs::path want_file = dir / ("expect." + build);
  if (build == "big" && !fs::exists(want_file)) {
    want_file = dir / "expect.rat";
    if (fs::exists(want_file) && overflow_report(zyptest::read_file(want_file)))
      GTEST_SKIP() << "zyprat stops on an overflow report and no expect.big is given";
  }
  if (!fs::exists(want_file)) GTEST_SKIP() << "no expected output for this build";
  auto c = zyptest::run_checked(zyptest::read_file(dir / "zypin"));
  std::string got = zyptest::mask_clock(c.result.out);
  std::string want = zyptest::read_file(want_file);
  EXPECT_EQ(first_diff(want, got), "") << dir.filename();
  for (auto& f : c.store_faults) ADD_FAILURE() << "store check: " << f;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Golden, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                           std::string n = info.param.filename().string();
                           for (auto& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--print") {
    auto c = zyptest::run_checked(zyptest::read_file(fs::path(argv[2]) / "zypin"));
    std::cout << zyptest::mask_clock(c.result.out);
    for (auto& f : c.store_faults) std::cerr << "store check: " << f << "\n";
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
