// The operations of compute that take more than one engine step: the
// quotient of two sums and repeated differentiation.
#include <algorithm>

#include "algebra/algebra.h"
#include "calculus/calculus.h"
#include "calculus/internal.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"
#include "subst/subst.h"

namespace zyp {

// R := A / B through the truncated reciprocal of B in variable 1.
void quotient(State& S, int R, int A, int B) {
  if (S.isb[A] == 0 || S.isb[B] == 0) bomb(S, 3, tag::notsum);
  recip(S, B, 1);
  const int first = S.nt + 1;
  mult(S, S.isb[A], S.ise[A], S.isb[1], S.ise[1]);
  defsum(S, R, first, S.nt);
  subsal(S, R);
  // Variable 1 keeps a one-term, one-factor placeholder.
  S.minios = std::min(S.minios, S.ios[1]);
  const int t = S.isb[1];
  S.ise[1] = t;
  const int k = S.itb[t];
  S.ite[t] = k;
  S.ivar[k] = 2;
  S.iexp[k] = 0;
  pack(S);
}

// R := the n-th derivative of a in x, formed in variable 1 and moved to R;
// it stops early once a derivative is zero.
void differentiate(State& S, int R, int a, int x, int n) {
  for (int k = 1; k <= n; ++k) {
    deriv(S, k == 1 ? a : 1, x, 1);
    subsal(S, 1);
    if (coef_is_zero(S.cf[S.isb[1]])) break;
  }
  setsum(S, R);
}

}  // namespace zyp
