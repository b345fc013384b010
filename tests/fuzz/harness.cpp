#include "harness.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/monitor.h"
#include "store/store.h"
#include "support.h"

namespace zypfuzz {

namespace {

constexpr int kMaxCommands = 1000;         // commands of one run
constexpr size_t kMaxOutput = 8u << 20;    // bytes of output of one run
// Bits of the largest coefficient of one run (zypbig): exact arithmetic
// costs what the values the script asks for cost (x^10234 of a 47-digit
// number has half a million digits, and adding such fractions takes a
// good part of a second each), so beyond this the run is stopped, as it
// is after kMaxCommands.
constexpr size_t kMaxCoefBits = size_t{1} << 12;

// Store check texts that end a run quietly instead of trapping, so that a
// known finding does not drown the search: ZYP_FUZZ_IGNORE holds fragments
// separated by '|' (e.g. "refers to a variable with a sum").
const std::vector<std::string>& ignored() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> v;
    const char* e = std::getenv("ZYP_FUZZ_IGNORE");
    std::string s = e ? e : "";
    size_t i = 0;
    while (i <= s.size() && !s.empty()) {
      size_t j = s.find('|', i);
      if (j == std::string::npos) j = s.size();
      if (j > i) v.push_back(s.substr(i, j - i));
      i = j + 1;
    }
    return v;
  }();
  return list;
}

bool is_ignored(const std::string& fault) {
  for (const std::string& frag : ignored())
    if (fault.find(frag) != std::string::npos) return true;
  return false;
}

// ZYP_FUZZ_STOP_SELFREF=1 ends a run quietly once a sum holds a factor of
// its own variable: expanding such a sum later never ends, and that known
// hang would otherwise cost a timeout on every input that reaches it.
bool stop_selfref() {
  static const bool on = [] {
    const char* e = std::getenv("ZYP_FUZZ_STOP_SELFREF");
    return e != nullptr && e[0] == '1';
  }();
  return on;
}

bool has_selfref(const zyp::State& S) {
  for (int k = 1; k <= S.ns && k <= S.NVAR; ++k) {
    const int v = S.iosi[k];
    if (v < 2 || v > S.NVAR) continue;
    for (int t = S.isb[v]; t >= 1 && t <= S.ise[v] && t <= S.nt; ++t)
      for (int s = S.itb[t]; s >= 1 && s <= S.ite[t] && s <= S.NTOT; ++s)
        if (S.ivar[s] == v) return true;
  }
  return false;
}

[[noreturn]] void fault(const std::string& what, const std::string& out) {
  const size_t from = out.size() > 600 ? out.size() - 600 : 0;
  std::fprintf(stderr, "%s\n--- end of the output:\n%s\n", what.c_str(), out.c_str() + from);
  __builtin_trap();
}

// The time-used line that closes every finished run, with or without a
// fatal report: " time used=" (rat) or "time used=" (real), then the
// seconds and " seconds".
bool is_time_line(const std::string& l) {
  const size_t p = l.find("time used=");
  return (p == 0 || (p == 1 && l[0] == ' ')) && l.size() > 8 &&
         l.compare(l.size() - 8, 8, " seconds") == 0;
}

}  // namespace

zyp::RunResult run_checked(const std::string& script, const zyp::Caps& caps, bool sink) {
  int commands = 0;
  std::string sunk;
  bool stopped = false;  // the harness ended the run (not a fatal report)
  zyp::RunOptions opt;
  opt.caps = caps;
  opt.max_coef_bits = kMaxCoefBits;
  opt.after_command = [&](zyp::State& S) {
    std::string f = zyp::check_store(S);
    if (!f.empty()) {
      if (is_ignored(f)) {
        stopped = true;
        throw zyp::Bombed{};
      }
      std::fprintf(stderr, "store check after input line %d (command %d): %s\n",
                   S.line, commands + 1, f.c_str());
      __builtin_trap();
    }
    if ((stop_selfref() && has_selfref(S)) || ++commands >= kMaxCommands ||
        S.out.size() + sunk.size() > kMaxOutput) {
      stopped = true;
      throw zyp::Bombed{};
    }
  };
  if (sink)
    opt.sink = [&sunk](std::string_view s) {
      sunk.append(s);
      return true;
    };
  zyp::RunResult r = zyp::run(script, zyptest::fixed_clock, opt);
  if (r.status == 3) return r;  // the coefficient bound: ended at once
  if (sink) {
    if (!r.out.empty()) fault("output left in the run's buffer with a sink", r.out);
    r.out = std::move(sunk);
  }
  if (stopped) return r;
  if (r.status == 2) fault("output lost, though nothing refused it", r.out);
  if (r.status == 1 && (r.kind < 1 || r.kind > 5 || r.tag.size() != 8))
    fault("fatal report without its kind and tag (kind " + std::to_string(r.kind) + ")", r.out);
  // The output ends with the time-used line, and nothing follows it.
  const std::string& o = r.out;
  if (o.empty() || o.back() != '\n') fault("output does not end with a whole line", o);
  const size_t b = o.size() < 2 ? std::string::npos : o.rfind('\n', o.size() - 2);
  const size_t from = b == std::string::npos ? 0 : b + 1;
  const std::string last = o.substr(from, o.size() - 1 - from);
  if (!is_time_line(last)) fault("the output does not end with the time-used line", o);
  return r;
}

}  // namespace zypfuzz
