// Fuzz target: one whole run in memory per input. The hook called after
// every command checks the store (a broken store traps) and stops runs that
// loop for good (a goto back to its own label is a legal script) or whose
// output runs away.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "store/store.h"
#include "support.h"

namespace {

constexpr size_t kMaxInput = 4000;         // bytes of one script
constexpr int kMaxCommands = 3000;         // commands of one run
constexpr size_t kMaxOutput = 8u << 20;    // bytes of output of one run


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
  for (int k = 1; k <= S.ns && k <= zyp::kDefaultCaps.nvar; ++k) {
    const int v = S.iosi[k];
    if (v < 2 || v > zyp::kDefaultCaps.nvar) continue;
    for (int t = S.isb[v]; t >= 1 && t <= S.ise[v] && t <= S.nt; ++t)
      for (int s = S.itb[t]; s >= 1 && s <= S.ite[t] && s <= zyp::kDefaultCaps.ntot; ++s)
        if (S.ivar[s] == v) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;  // not added to the corpus
  const std::string text(reinterpret_cast<const char*>(data), size);
  int commands = 0;
  zyp::run(text, zyptest::fixed_clock, [&commands](zyp::State& S) {
    std::string f = zyp::check_store(S);
    if (!f.empty()) {
      if (is_ignored(f)) throw zyp::Bombed{};
      std::fprintf(stderr, "store check after input line %d (command %d): %s\n",
                   S.line, commands + 1, f.c_str());
      __builtin_trap();
    }
    if (stop_selfref() && has_selfref(S)) throw zyp::Bombed{};
    if (++commands >= kMaxCommands || S.out.size() > kMaxOutput)
      throw zyp::Bombed{};
  });
  return 0;
}
