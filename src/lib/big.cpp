// The facade of zypbig: exact fractions of any size (libzyp-big).
#include "lib/lib.h"

namespace zyp::big {

static_assert(cfg::kBig, "src/lib/big.cpp belongs to the big build");

ZYP_FACADE_ENTRIES

}  // namespace zyp::big
