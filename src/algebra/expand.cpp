// Series power R := (1 + X)^p by the binomial series.
#include <algorithm>

#include "algebra/algebra.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"

namespace zyp {

namespace {

// Appends a copy of term t at the top, kept whatever maxe is.
void copy_term(State& S, int t) {
  const int top = S.itetop;
  newtrm(S);
  S.cf[S.nt] = S.cf[t];
  S.itb[S.nt] = top + 1;
  int k = top;
  for (int g = S.itb[t]; g <= S.ite[t]; ++g) {
    k += 1;
    slotcheck(S, k);
    S.ivar[k] = S.ivar[g];
    S.iexp[k] = S.iexp[g];
  }
  settop(S, k);
}

}  // namespace

// ------------------------------------------------------------ expnd

void expnd(State& S, int A, int B, int R) {
  const int a = S.isb[A];
  if (a == 0) bomb(S, 3, tag::expnd1);
  if (!coef_is_one(S.cf[a])) bomb(S, 3, tag::expnd2);
  const int f = S.itb[a];
  if (S.ivar[f] != 2 || S.iexp[f] != 0) bomb(S, 3, tag::expnd3);

  const int first = S.nt + 1;
  copy_term(S, a);  // the leading 1
  const int xb = a + 1, xe = S.ise[A];
  if (xb > xe) {
    defsum(S, R, first, first);
    return;
  }
  if (S.isb[B] == 0) bomb(S, 3, tag::expnd4);
  Coef p = S.cf[S.isb[B]];
  if (coef_is_zero(p)) {
    defsum(S, R, first, first);
    return;
  }

  // Power table: X^k occupies terms itbt(k)..itet(k), c_k = C(p, k).
  Coef c = coef_one();
  int pb = first, pe = first;
  int K = 0;
  for (int k = 1;; ++k) {
    if (k > S.nb || coef_binom_done(p)) break;
    if (k > S.NTERMT) bomb(S, 3, tag::expnd5);
    c = coef_binom_step(S, c, p, k);
    S.cft[k] = c;
    p = coef_minus_one(S, p);
    const int s = S.nt + 1;
    mult(S, pb, pe, xb, xe);
    S.itbt[k] = s;
    S.itet[k] = S.nt;
    if (S.nt < s) break;
    K = k;
    pb = s;
    pe = S.nt;
  }

  for (int j = 1; j <= K; ++j)
    for (int t = S.itbt[j]; t <= S.itet[j]; ++t)
      S.cf[t] = coef_mul(S, S.cf[t], S.cft[j]);
  defsum(S, R, first, K > 0 ? S.itet[K] : first);
  order(S, R);
}

}  // namespace zyp
