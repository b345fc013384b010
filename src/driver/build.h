// Selects the build profile and the coefficient type of the program being
// built. This is the only place that looks at ZYP_REAL and ZYP_BIG.
#pragma once

#include <cstdint>

#if defined(ZYP_REAL)
namespace zyp::cfg {
inline constexpr bool kBig = false;
}
#include "driver/build_real.h"
namespace zyp {
struct Coef {
  double x = 0.0;
};
}  // namespace zyp
#elif defined(ZYP_BIG)
#include "driver/build_big.h"
namespace zyp {
// n/d of any size. A value whose numerator and denominator both lie within
// 125 bits is held here: numerator nh*2^64 + n and denominator dh*2^64 + d
// (n and d the signed low words, so a value within 64 bits has nh = dh = 0).
// A larger one lives in the run's coefficient pool: dh = cfg::kBigMark,
// n holds the address of the pool entry and nh the sign of its numerator.
// All-zero bytes are 0/0, the start-up term.
struct Coef {
  int64_t n = 0;
  int64_t d = 0;
  int64_t nh = 0;
  int64_t dh = 0;
};
}  // namespace zyp
#else
namespace zyp::cfg {
inline constexpr bool kBig = false;
}
#include "driver/build_rat.h"
namespace zyp {
// n/d, normal form: d > 0, lowest terms, zero as 0/1.
struct Coef {
  int32_t n = 0;
  int32_t d = 0;
};
}  // namespace zyp
#endif
