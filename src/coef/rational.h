// Exact rational arithmetic of zyprat on n/d pairs of 32-bit integers.
// Only the rational program links these (coef/rat.cpp).
//
// Products and sums are formed wide and reduced; a reduced result that does
// not fit 32 bits ends the run (kind 3, `oftag`) instead of wrapping. A
// denominator of zero or below ends the run with "gcdout1 " when it reaches
// the reduction, as before.
#pragma once

#include <cstdint>

#include "driver/state.h"

namespace zyp {

// Greatest common divisor of |a| and b, for a != 0 and b > 0.
int32_t igcd(int32_t a, int32_t b);
// Brings n/d to normal form in place (d > 0, lowest terms, zero as 0/1).
void gcdout(State& S, int32_t& n, int32_t& d);
// rn/rd := an/ad + bn/bd. All operands are read before a result is
// written, so rn, rd may be the very objects an, ad (or bn, bd).
void radd(State& S, const int32_t& an, const int32_t& ad, const int32_t& bn,
          const int32_t& bd, int32_t& rn, int32_t& rd,
          const char* oftag = tag::ovflow1);
// rn/rd := (an/ad) * (bn/bd), with the same aliasing freedom.
void rmult(State& S, const int32_t& an, const int32_t& ad, const int32_t& bn,
           const int32_t& bd, int32_t& rn, int32_t& rd,
           const char* oftag = tag::ovflow1);

}  // namespace zyp
