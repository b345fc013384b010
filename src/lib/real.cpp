// The facade of zypreal: doubles (libzyp-real).
#include "lib/lib.h"

namespace zyp::real {

static_assert(cfg::kReal, "src/lib/real.cpp belongs to the real build");

Result run(std::string_view script, const Options& options) { return lib::run_script(script, options); }
Session open(const Options& options) { return lib::open_session(options); }
std::string check(const Options& options) { return lib::check_options(options); }
Capacities defaults() { return lib::default_capacities(); }
const char* program() { return cfg::kProgram; }

}  // namespace zyp::real
