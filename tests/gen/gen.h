// Random valid scripts: every script this generator writes is one that a
// user could write from the manual, built so that most of them run to the
// end. It keeps track of which names hold sums, so every operand of a
// command exists, and it chooses operands that fit each command's rules
// (a binomial base starting with 1, a one-term divisor or a series divisor
// under maxe = 2, a one-term pattern, labels and procedures of the batch).
#pragma once

#include <cstdint>
#include <string>

namespace zypgen {

// A small portable generator (splitmix64), the same sequence everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next();
  int below(int n);             // 0 .. n-1
  int range(int lo, int hi);    // lo .. hi
  bool chance(int percent);

 private:
  uint64_t s_;
};

// The script for one seed. Coefficients are integers and decimals that
// both programs read alike (no fractions: zypreal reads a slash as a
// divided factor).
std::string make_script(uint64_t seed);

}  // namespace zypgen
