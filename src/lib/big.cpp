// The facade of zypbig: exact fractions of any size (libzyp-big).
#include "lib/lib.h"

namespace zyp::big {

static_assert(cfg::kBig, "src/lib/big.cpp belongs to the big build");

Result run(std::string_view script, const Options& options) { return lib::run_script(script, options); }
Session open(const Options& options) { return lib::open_session(options); }
std::string check(const Options& options) { return lib::check_options(options); }
Capacities defaults() { return lib::default_capacities(); }
const char* program() { return cfg::kProgram; }

}  // namespace zyp::big
