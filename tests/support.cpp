#include "support.h"

namespace zyptest {

zyp::DateTime fixed_clock() {
  zyp::DateTime t;
  t.year = 2026;
  t.month = 5;
  t.day = 7;
  t.hour = 9;
  t.minute = 3;
  t.second = 4;
  t.hundredths = 0;
  return t;
}

Checked run_checked(const std::string& script) {
  Checked c;
  c.result = zyp::run(script, fixed_clock, [&c](zyp::State& S) {
    std::string f = zyp::check_store(S);
    if (!f.empty())
      c.store_faults.push_back("line " + std::to_string(S.line) + ": " + f);
  });
  return c;
}

std::string mask_clock(const std::string& out) {
  std::string r;
  size_t i = 0;
  while (i < out.size()) {
    size_t j = out.find('\n', i);
    if (j == std::string::npos) j = out.size();
    std::string l = out.substr(i, j - i);
    if (l.rfind(" job run  ", 0) == 0) {
      l = "<JOBRUN>";
    } else if (l.rfind(" time used=", 0) == 0 || l.rfind("time used=", 0) == 0) {
      l = "<TIMEUSED>";
    } else if (l.rfind("          t=", 0) == 0) {
      size_t k = l.find(" ntmntp=");
      if (k != std::string::npos) l = "<TIMING>" + l.substr(k);
    }
    r += l;
    if (j < out.size()) r += '\n';
    i = j + 1;
  }
  return r;
}

const char* build_name() { return zyp::cfg::kReal ? "real" : "rat"; }

}  // namespace zyptest
