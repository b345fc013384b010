/*
 * Runs scripts under a constant clock and cuts the text they print into lines for comparison.
 * Whole runs and bare States get the same fixed_clock, so the date and time they read agree. The
 * text functions share one scan: find the next newline, or take the end of the text as the end of
 * the last line, and continue just after it.
 */
#include "store/store.h"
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
      // The text from ntmntp= on is kept and so still compared; without that mark the line stays
      // whole.
      size_t k = l.find(" ntmntp=");
      if (k != std::string::npos) l = "<TIMING>" + l.substr(k);
    }
    r += l;
    if (j < out.size()) r += '\n';
    i = j + 1;
  }
  return r;
}

std::unique_ptr<zyp::State> fresh_state() {
  auto S = std::make_unique<zyp::State>();
  S->clock = fixed_clock;
  zyp::init_state(*S);
  return S;
}

void set_line(zyp::State& S, const std::string& text) {
  // cline counts from 1, so text[0] lands in cline[1]; text beyond NCOL is dropped.
  for (int i = 1; i <= zyp::NCOL; ++i)
    S.cline[i] = i <= static_cast<int>(text.size()) ? text[static_cast<size_t>(i - 1)] : ' ';
}

std::string kind_line(const std::string& out) {
  const std::string mark = zyp::cfg::kReal ? "input line number" : " BOMB: input line nu.";
  std::string prev = "<no report>";
  size_t i = 0;
  bool first = true;
  while (i <= out.size()) {
    size_t j = out.find('\n', i);
    if (j == std::string::npos) j = out.size();
    std::string l = out.substr(i, j - i);
    // A mark on the very first line has no line before it to return.
    if (l.rfind(mark, 0) == 0) return first ? "<no report>" : prev;
    prev = l;
    first = false;
    i = j + 1;
  }
  return "<no report>";
}

// A final newline adds no empty line: "a\nb" and "a\nb\n" both give two lines.
std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> v;
  size_t i = 0;
  while (i < out.size()) {
    size_t j = out.find('\n', i);
    if (j == std::string::npos) j = out.size();
    v.push_back(out.substr(i, j - i));
    i = j + 1;
  }
  return v;
}

const char* build_name() {
  if constexpr (zyp::cfg::kBig) return "big";
  return zyp::cfg::kReal ? "real" : "rat";
}

}  // namespace zyptest
