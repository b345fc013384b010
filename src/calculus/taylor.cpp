// Taylor expansion about zero to the order ntay: the sum of a variable
// replaced by its expansion in the given variables, one after the other;
// the starred form holds the explicit occurrences of each expansion
// variable fixed and expands only the declared dependence.

#include "algebra/algebra.h"
#include "calculus/calculus.h"
#include "calculus/internal.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "store/store.h"
#include "subst/subst.h"

namespace zyp {

void renam(State& S, int p, int q, int s) {
  if (S.isb[s] == 0) return;
  for (int t = S.isb[s]; t <= S.ise[s]; ++t)
    for (int k = S.itb[t]; k <= S.ite[t]; ++k)
      if (S.ivar[k] == p) S.ivar[k] = q;
}

namespace {

// Whether some factor of the sum of s names variable p.
bool holds_var(const State& S, int s, int p) {
  if (S.isb[s] == 0) return false;
  for (int t = S.isb[s]; t <= S.ise[s]; ++t)
    for (int k = S.itb[t]; k <= S.ite[t]; ++k)
      if (S.ivar[k] == p) return true;
  return false;
}

// Whether every term of the sum of s has its factors in ascending order.
bool factors_ascend(const State& S, int s) {
  if (S.isb[s] == 0) return true;
  for (int t = S.isb[s]; t <= S.ise[s]; ++t)
    for (int k = S.itb[t] + 1; k <= S.ite[t]; ++k)
      if (S.ivar[k] <= S.ivar[k - 1]) return false;
  return true;
}

// The expansion of a0 in x up to order ntay; a0 keeps the result.
void expand_in(State& S, int x, bool fixed, int xfree) {
  const int a0 = S.tay0, a1 = S.tay1, a2 = S.tay2;
  if (fixed) renam(S, x, xfree, a0);
  cpysum(S, a0, a1);
  subn(S, coef_zero(), x, a0);
  Coef f = coef_one();
  for (int k = 1; k <= S.ntay; ++k) {
    deriv(S, a1, x, a2);
    subsal(S, a2);
    if (coef_is_zero(S.cf[S.isb[a2]])) break;  // higher derivatives vanish
    cpysum(S, a2, a1);
    subn(S, coef_zero(), x, a2);
    f = coef_mul(S, f, coef_int(k), tag::taylor7);
    // a2 := x^k / k! times the derivative at zero
    const int slot = S.itetop + 1;
    newtrm(S);
    const int tk = S.nt;
    S.cf[tk] = coef_recip(S, f);
    S.itb[tk] = slot;
    settop(S, slot);
    S.ivar[slot] = x;
    S.iexp[slot] = k;
    const int first = S.nt + 1;
    mult(S, tk, tk, S.isb[a2], S.ise[a2]);
    defsum(S, a2, first, S.nt);
    pack(S);
    addsum(S, a2, a0, coef_one(), a0);
  }
  if (fixed) renam(S, xfree, x, a0);
}

}  // namespace

void taylor_expand(State& S, int sv, const int* xs, int m, bool fixed) {
  zerotm(S);
  defsum(S, 1, S.nt, S.nt);

  if (S.tay0 == 0) {
    S.tay0 = varnum(S, "A?0");
    S.tay1 = varnum(S, "A?1");
    S.tay2 = varnum(S, "A?2");
  }
  const int a0 = S.tay0;

  // The starred form renames x to a number no variable uses yet.
  const int xfree = S.nv + 1;
  if (fixed && xfree > S.NVAR) bomb(S, 4, tag::NVAR);

  const int nterms = S.ise[sv] - S.isb[sv] + 1;
  for (int n = 0; n < nterms; ++n) {
    const int t = S.isb[sv] + n;
    const int first = S.nt + 1;
    copyt(S, t, t, coef_one());
    if (S.nt < first) continue;  // above maxe: the term is dropped
    defsum(S, a0, S.nt, S.nt);
    for (int k = 0; k < m; ++k) expand_in(S, xs[k], fixed, xfree);
    addsum(S, a0, 1, coef_one(), 1);
  }

  setsum(S, sv);
  order(S, sv);
  delsum(S, a0);

  // The work sums a1 and a2 may still hold the nameless number of the last
  // expansion variable, which the next new name would take over, and a
  // copy of a0 taken while its factors stood renamed out of order: where
  // that happened, give the number back and restore the canonical order.
  // A work sum without either is left exactly as the expansion left it.
  if (fixed && m > 0) {
    const int x = xs[m - 1];
    for (int w : {S.tay1, S.tay2}) {
      const bool borrowed = holds_var(S, w, xfree);
      if (borrowed) renam(S, xfree, x, w);
      if (borrowed || !factors_ascend(S, w)) order(S, w);
    }
  }
}

}  // namespace zyp
