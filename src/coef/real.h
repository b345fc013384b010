// Text of a real coefficient (zypreal only; coef/real.cpp).
#pragma once

#include <string>

#include "driver/state.h"

namespace zyp {

inline constexpr double ZEROTOL = 1e-11;

// The coefficient text in work positions first..last of a 22-position area.
struct RText {
  char w[23];          // w[1..22]
  int first = 0, last = 0;
  std::string text() const {
    return std::string(w + first, static_cast<size_t>(last - first + 1));
  }
};

// Text of term i's coefficient with `sign` in front of a positive value.
// A coefficient within floating-point noise of a multiple of 1/64 is
// replaced in the store by that multiple first.
RText rtext(State& S, int i, char sign);

// Exponent form with the letter D and no digit before the point: the value in
// `w` columns with `d` mantissa digits (".150D+01"); a three-digit
// exponent widens the text (".150D+101").
std::string dform(double x, int w, int d);

}  // namespace zyp
