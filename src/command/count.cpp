// count V .. W: V receives the number of terms of W's sum.
#include "command/command.h"
#include "driver/driver.h"
#include "input/input.h"
#include "store/store.h"

namespace zyp {

void count(State& S) {
  const int q = nxt(S, 3, NCOL, ' ');
  const Name vn = numv(S, q, NCOL);
  const int V = vn.num, e = vn.last;
  int last = -1;
  for (int c = NCOL; c > e; --c) {
    if (S.cline[c] != ' ') {
      last = c;
      break;
    }
  }
  if (last < 0) bomb(S, 3, tag::count1);
  // The counted name starts after the blank before the last word; when the
  // target's name is followed by a terminator instead of a blank (count
  // v=w), the search reaches the target and the name is read after it.
  int b = e;
  for (int c = last; c > e; --c) {
    if (S.cline[c] == ' ') {
      b = c;
      break;
    }
  }
  const int W = numv(S, b + 1, NCOL).num;
  if (S.isb[W] == 0) bomb(S, 3, tag::count2);
  const int c = S.ise[W] - S.isb[W] + 1;
  set_count(S, V, c);
}

}  // namespace zyp
