// Fuzz target: a command line together with a script. The first line of an
// input holds the arguments (separated by blanks), the rest is the script.
// The capacities the parser accepts are clamped small, so that the
// capacity reports are reached often; the file names it returns are
// ignored and no file is touched: the script runs in memory, its output
// taken by a sink as the program's is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "driver/driver.h"
#include "harness.h"

namespace {

constexpr size_t kMaxInput = 4000;
constexpr int kMaxArgs = 24;
constexpr int kMaxSmall = 3000;   // each table but the factor store
constexpr int kMaxFactors = 30000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;
  const std::string in(reinterpret_cast<const char*>(data), size);
  const size_t nl = in.find('\n');
  const std::string args = in.substr(0, nl);
  const std::string script = nl == std::string::npos ? "" : in.substr(nl + 1);

  std::vector<std::string> words = {"zyp"};
  for (size_t i = 0; i < args.size();) {
    size_t j = args.find(' ', i);
    if (j == std::string::npos) j = args.size();
    if (j > i) words.push_back(args.substr(i, j - i));
    i = j + 1;
  }
  if (static_cast<int>(words.size()) > kMaxArgs) return -1;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  zyp::CommandLine cl;
  const std::string err =
      zyp::parse_command_line(static_cast<int>(words.size()), argv.data(), cl);
  if (!err.empty()) {
    if (err.find('\n') != std::string::npos) __builtin_trap();  // one line on stderr
    return 0;
  }
  if (cl.help || cl.version) {
    (void)(cl.help ? zyp::usage_text() : zyp::version_text());
    return 0;
  }
  zyp::Caps c = cl.caps;
  for (int* v : {&c.nterm, &c.nvar, &c.ninch, &c.ninl, &c.nlab, &c.nder})
    *v = std::min(*v, kMaxSmall);
  c.ntot = std::min(c.ntot, kMaxFactors);
  (void)zyp::table_bytes(cl.caps);
  const zyp::RunResult r = zypfuzz::run_checked(script, c, /*sink=*/true);
  if (r.status == 1 && r.kind != 0) {
    // The tag and its reason, a note with the run's hint when it had one,
    // then the remedy of the report table, or for a capacity the command
    // line sets a line that names its option.
    const std::string s = zyp::report_summary(r, c, "zypin");
    const long lines = std::count(s.begin(), s.end(), '\n');
    const bool settable = r.kind == 4 && r.tag.find("NDIND") == std::string::npos &&
                          r.tag.find("MITAY") == std::string::npos &&
                          r.tag.find("max jp") == std::string::npos;
    const bool remedy = r.kind != 4 && zyp::report_text(r.tag) != nullptr;
    const long want = 1 + (r.hint.empty() ? 0 : 1) + (settable || remedy ? 1 : 0);
    if (s.empty() || s.back() != '\n' || lines != want ||
        (settable && s.find("; run again with a larger --") == std::string::npos)) {
      std::fprintf(stderr, "summary of \"%s\" (kind %d):\n%s", r.tag.c_str(), r.kind, s.c_str());
      __builtin_trap();
    }
  }
  return 0;
}
