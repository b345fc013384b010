// The facade of zypreal: doubles (libzyp-real).
#include "lib/lib.h"

namespace zyp::real {

static_assert(cfg::kReal, "src/lib/real.cpp belongs to the real build");

ZYP_FACADE_ENTRIES

}  // namespace zyp::real
