// Series power R := (1 + X)^p by the binomial series.
#include <algorithm>
#include <climits>
#include <string>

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

// The series of (1 + X)^p stopped at nb powers with p not a whole number
// from 0 to nb (q is p - nb, not zero). Term k of the series holds X^k,
// whose lowest power of the truncation variable is k times the lowest power
// L of X and is never cancelled: the first power left out, nb + 1, still
// had terms up to maxe when (nb + 1) L <= maxe. Then R is marked as cut and
// a warning says which nb gives every term up to maxe, or that none does.
void warn_cut(State& S, int A, int B, int R, int xb, int xe, Coef q) {
  long long L = LLONG_MAX;
  for (int t = xb; t <= xe; ++t) {
    long long e = 0;
    for (int g = S.itb[t]; g <= S.ite[t]; ++g)
      if (S.ivar[g] == 2) e = S.iexp[g];
    L = std::min(L, e);
  }
  if ((static_cast<long long>(S.nb) + 1) * L > S.maxe) return;
  S.nb_cut[R] = 1;  // the exports say the sum holds less than maxe asks
  // p = nb + k, a whole number above nb: the series ends by itself at k.
  int k = 0;
  const bool whole = coef_term_number(q, k, INT_MAX) &&
                     coef_binom_done(coef_add(S, q, coef_int(-static_cast<long long>(k))));
  long long need = -1;  // -1: no nb gives every term
  if (L > 0) need = S.maxe / L;
  if (whole) need = need == -1 ? S.nb + static_cast<long long>(k)
                               : std::min<long long>(need, S.nb + static_cast<long long>(k));
  const std::string e = var_name(S, 2), a = var_name(S, A);
  std::string w = "the binomial series of " + a + " ^ " + var_name(S, B) + " (" + a +
                  " = 1 + X) stops after nb = " + std::to_string(S.nb) + " powers of X";
  if (need >= 0)
    w += ", so its terms from " + e + "^" + std::to_string((S.nb + 1LL) * L) +
         " on are incomplete (maxe = " + std::to_string(S.maxe) + "); set nb = " +
         std::to_string(need) + " before it for every term up to maxe";
  else
    w += " while maxe keeps more; X has a term without a positive power of " + e +
         ", so no nb gives every term up to maxe";
  warn(S, 0, tag::nbcut, w);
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
  bool cut = false;  // stopped by nb, not by the end of the series
  for (int k = 1;; ++k) {
    if (k > S.nb || coef_binom_done(p)) {
      cut = !coef_binom_done(p);
      break;
    }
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

  if (cut) warn_cut(S, A, B, R, xb, xe, p);
  for (int j = 1; j <= K; ++j)
    for (int t = S.itbt[j]; t <= S.itet[j]; ++t)
      S.cf[t] = coef_mul(S, S.cf[t], S.cft[j]);
  defsum(S, R, first, K > 0 ? S.itet[K] : first);
  order(S, R);
}

}  // namespace zyp
