// The name of a variable as the messages of the substitution show it
// (used only inside subst/).
#pragma once

#include <string>

#include "driver/state.h"

namespace zyp {

// Columns of a name in the substitution messages, in both builds. A name
// that fills zypreal's wider slot is written whole.
inline constexpr int kMsgNameW = 15;
static_assert(kMsgNameW <= NAMEL);

// Name of variable v blank-padded to kMsgNameW columns.
inline std::string msg_name(const State& S, int v) {
  const int len = S.lpv[v] < 0 ? 0 : (S.lpv[v] > NAMEL ? NAMEL : S.lpv[v]);
  std::string n(S.pv[v], static_cast<size_t>(len));
  if (len < kMsgNameW) n.append(static_cast<size_t>(kMsgNameW - len), ' ');
  return n;
}

}  // namespace zyp
