// The name slot of a variable as the messages of the substitution show it
// (used only inside subst/).
#pragma once

#include <string>

#include "driver/state.h"

namespace zyp {

// Name of variable v blank-padded to the full slot width.
inline std::string slot_name(const State& S, int v) {
  std::string n(static_cast<size_t>(NAMEL), ' ');
  const int len = S.lpv[v] < 0 ? 0 : (S.lpv[v] > NAMEL ? NAMEL : S.lpv[v]);
  for (int i = 0; i < len; ++i) n[static_cast<size_t>(i)] = S.pv[v][i];
  return n;
}

}  // namespace zyp
