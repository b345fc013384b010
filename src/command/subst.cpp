// s X for Y in Z: a number, a plain variable or a sum for a plain variable
// or a pattern. The table compacts the store afterwards.
#include <algorithm>

#include "coef/coef.h"
#include "command/command.h"
#include "driver/driver.h"
#include "input/input.h"
#include "read/read.h"
#include "subst/subst.h"

namespace zyp {

namespace {

enum class Kind { num, var, sum };

}  // namespace

// s X for Y in Z: X is a number, a plain variable or a variable with a sum;
// Y a plain variable or a variable whose sum's first term is a pattern. The
// words are found by their first letters after the names.
void subcmd(State& S) {
  const int p1 = nxt(S, 1, NCOL, ' ');
  const int pn = nxtnb(S, p1, NCOL);
  const int pl = nxtch(S, p1, NCOL);

  Kind kx;
  int x = 0;
  Coef num{};
  int e1;
  if (pl == pn) {
    const Name n = numv(S, p1, NCOL);
    x = n.num;
    e1 = n.last;
    kx = S.isb[x] != 0 ? Kind::sum : Kind::var;
  } else {
    const int c = rdcoef(S, p1, num);
    // Nothing after the number: the search for "for" finds nothing.
    e1 = c == -1 ? NCOL : c - 1;
    kx = Kind::num;
  }

  const int pf = nxt(S, e1 + 1, NCOL, 'f');
  if (col(S, pf + 1) != 'o') bomb(S, 3, tag::readin2);
  if (col(S, pf + 2) != 'r') bomb(S, 3, tag::readin4);
  if (col(S, pf + 3) != ' ') bomb(S, 3, tag::readin6);

  const Name ny = numv(S, pf + 3, NCOL);
  const int y = ny.num;
  const Kind ky = S.isb[y] > 0 ? Kind::sum : Kind::var;

  const int pi = nxt(S, ny.last + 1, NCOL, 'i');
  if (col(S, pi + 1) != 'n') bomb(S, 3, tag::readin8);
  if (col(S, pi + 2) != ' ') bomb(S, 3, tag::readin10);

  const int z = numv(S, pi + 2, NCOL).num;
  S.minios = std::min(S.minios, S.ios[z]);

  switch (kx) {
    case Kind::num:
      if (ky == Kind::sum) bomb(S, 3, tag::readin12);
      subn(S, num, y, z);
      break;
    case Kind::sum:
      if (ky == Kind::var) {
        subs(S, x, y, z);
      } else {
        subsp(S, x, y, z);
      }
      break;
    case Kind::var:
      if (ky == Kind::var) subv(S, x, y, z);
      else subr(S, y, x, z);
      break;
  }
}

}  // namespace zyp
