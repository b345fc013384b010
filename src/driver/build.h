// Selects the build profile and the coefficient type of the program being
// built. This is the only place that looks at ZYP_REAL.
#pragma once

#include <cstdint>

#ifdef ZYP_REAL
#include "driver/build_real.h"
namespace zyp {
struct Coef {
  double x = 0.0;
};
}  // namespace zyp
#else
#include "driver/build_rat.h"
namespace zyp {
// n/d, normal form: d > 0, lowest terms, zero as 0/1.
struct Coef {
  int32_t n = 0;
  int32_t d = 0;
};
}  // namespace zyp
#endif
