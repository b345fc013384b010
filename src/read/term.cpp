// The term reader: one term of a sum from the command line.
#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "read/read.h"
#include "store/store.h"

namespace zyp {

// One term from column `start` to the end of the line, appended at nt + 1.
// Factors are stored as written; order() sorts and merges them later.
void term(State& S, int start) {
  newtrm(S);
  Coef c{};
  int pos = rdcoef(S, start, c);
  const int t = S.nt;
  S.cf[t] = c;
  S.itb[t] = S.itetop + 1;
  if (pos == -1) {
    // No factor: the constant factor (variable 2, exponent 0).
    const int k = S.itb[t];
    slotcheck(S, k);
    S.ivar[k] = 2;
    S.iexp[k] = 0;
    settop(S, k);
    return;
  }
  int k = S.itetop;
  do {
    int s = 1;
    if (col(S, pos) == '*') ++pos;
    if (col(S, pos) == '/') {
      s = -1;
      ++pos;
    }
    const Name n = numv(S, pos, NCOL);
    // A name ending in column 126 leaves one column, too few for an exponent.
    if (n.last == NCOL - 1 && col(S, NCOL) != ' ') bomb(S, 3, tag::term1);
    int x = 1;
    int next = -1;
    if (n.last <= NCOL - 2) {
      const Expo ex = getexp(S, n.last + 1, true);
      x = ex.expo;
      next = ex.next;
    }
    ++k;
    slotcheck(S, k);
    S.ivar[k] = n.num;
    S.iexp[k] = expo16(S, static_cast<long long>(s) * x);
    pos = next;
  } while (pos != -1);
  settop(S, k);
}

}  // namespace zyp
