// Fuzz target: one whole run in memory per input, with the default
// capacities of the build (the checks are in harness.cpp).
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness.h"

namespace {
constexpr size_t kMaxInput = 4000;  // bytes of one script
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;  // not added to the corpus
  zypfuzz::run_checked(std::string(reinterpret_cast<const char*>(data), size), zyp::kDefaultCaps);
  return 0;
}
