// taylor = n sets the order of the expansions; taylor S in T replaces the
// sum of S by its expansion in the variables of the term T, and taylor* S
// in T holds their explicit occurrences fixed.
#include "calculus/calculus.h"
#include "command/command.h"
#include "driver/driver.h"
#include "input/input.h"
#include "read/read.h"
#include "store/store.h"

namespace zyp {

void taylor(State& S) {
  const int p1 = nxt(S, 2, NCOL, ' ');

  // Order form: taylor = n
  const int eq = fndch(S, p1, NCOL, '=');
  if (eq != -1) {
    S.ntay = eq < NCOL ? getexp(S, eq + 1, false).expo : 1;
    if (S.ntay < 1) bomb(S, 3, tag::taylor1);
    return;
  }

  const bool fixed = S.cline[p1 - 1] == '*';
  if (S.newder != 0) setind(S);

  // " in " after the name of S
  int i = 0;
  for (int from = p1;;) {
    i = nxt(S, from, NCOL, 'i');
    if (i + 2 <= NCOL && S.cline[i - 1] == ' ' && S.cline[i + 1] == 'n' &&
        S.cline[i + 2] == ' ')
      break;
    from = i + 1;
    if (from >= NCOL) bomb(S, 3, tag::taylor3);
  }

  // S is the last word before " in ".
  int j = i - 1;
  while (j > p1 && S.cline[j] == ' ') --j;
  if (j <= p1) bomb(S, 3, tag::taylor4);
  const int last = j;
  while (j > p1 && S.cline[j] != ' ') --j;
  const int sv = numv(S, j, last).num;
  if (S.isb[sv] == 0) bomb(S, 3, tag::taylor6);

  // The expansion variables are the factors of the term after "in".
  // (read as a term, which is then given back)
  const StoreMark m0 = mark(S);
  term(S, i + 2);
  const int m = S.ite[S.nt] - S.itb[S.nt] + 1;
  if (m > MITAY) bomb(S, 4, tag::MITAY);
  int xs[MITAY];
  for (int k = 0; k < m; ++k) xs[k] = S.ivar[S.itb[S.nt] + k];
  release(S, m0);
  taylor_expand(S, sv, xs, m, fixed);
}


}  // namespace zyp
