// Build profile of zypbig: exact rational coefficients of any size.
// zypbig writes what zyprat writes (banner, capacities, tags, layouts), so
// it takes zyprat's profile whole and adds only what is its own.
#pragma once

#include <cstdint>

namespace zyp::cfg {

// Read by zyprat's profile for the program's name and coefficient kind.
inline constexpr bool kBig = true;
// High denominator word of a coefficient held in the pool.
inline constexpr int64_t kBigMark = INT64_MIN;

}  // namespace zyp::cfg

#include "driver/build_rat.h"
