// The facade of zyprat: exact fractions of 32-bit integers (libzyp-rat).
#include "lib/lib.h"

namespace zyp::rat {

static_assert(!cfg::kReal && !cfg::kBig, "src/lib/rat.cpp belongs to the rat build");

Result run(std::string_view script, const Options& options) { return lib::run_script(script, options); }
Session open(const Options& options) { return lib::open_session(options); }
std::string check(const Options& options) { return lib::check_options(options); }
Capacities defaults() { return lib::default_capacities(); }
const char* program() { return cfg::kProgram; }

}  // namespace zyp::rat
