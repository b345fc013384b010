// Sum arithmetic used only inside algebra/.
#pragma once

#include "driver/state.h"

namespace zyp {

// mult, and the zero term at the top when the product came out empty (the
// reports of mult and zerotm).
void multz(State& S, int a1, int b1, int a2, int b2);
// The product of mult formed at once (algebra/fastmul.cpp), with the tops
// and peaks mult would leave; false, with the store untouched, where the
// term-by-term algorithm must form it, also when a coefficient operation
// raised a report (it catches that itself, and the term-by-term algorithm
// raises the report again in its own state). With in_place the result is
// packed next where it stands (mult_new_sum): its slots may then be laid
// out in term order, as that compaction leaves them.
bool mult_fast(State& S, int a1, int b1, int a2, int b2, bool in_place = false);

}  // namespace zyp
