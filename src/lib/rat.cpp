// The facade of zyprat: exact fractions of 32-bit integers (libzyp-rat).
#include "lib/lib.h"

namespace zyp::rat {

static_assert(!cfg::kReal && !cfg::kBig, "src/lib/rat.cpp belongs to the rat build");

ZYP_FACADE_ENTRIES

}  // namespace zyp::rat
