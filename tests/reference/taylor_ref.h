// The term-by-term Taylor loop, kept as the reference for the fast path of
// calculus/taylor.cpp: each term of the sum expanded in turn and added to
// the result with addsum. Header only; the tests include it.
#pragma once

#include "algebra/algebra.h"
#include "calculus/calculus.h"
#include "calculus/internal.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "store/store.h"
#include "subst/subst.h"

namespace zypref {

// tay0 is expanded in place to order ntay. tay1 carries the latest derivative with x still in it,
// and tay2 becomes the k-th term of the series.
inline void taylor_in(zyp::State& S, int x, bool fixed, int xfree) {
  const int a0 = S.tay0, a1 = S.tay1, a2 = S.tay2;
  // Holds the x already present under another index, so that the derivative sees it as a different
  // variable; the last line undoes this.
  if (fixed) zyp::renam(S, x, xfree, a0);
  zyp::cpysum(S, a0, a1);
  zyp::subn(S, zyp::coef_zero(), x, a0);
  zyp::Coef f = zyp::coef_one();
  for (int k = 1; k <= S.ntay; ++k) {
    zyp::deriv(S, a1, x, a2);
    zyp::subsal(S, a2);
    if (zyp::coef_is_zero(S.cf[S.isb[a2]])) break;
    // Saved before x is set to zero, since the next derivative needs the x that subn removes.
    zyp::cpysum(S, a2, a1);
    zyp::subn(S, zyp::coef_zero(), x, a2);
    // f runs through k!, so at k = 3 it goes from 2 to 6 and the term built below is 1/6 x^3.
    f = zyp::coef_mul(S, f, zyp::coef_int(k), zyp::tag::taylor7);
    const int slot = S.itetop + 1;
    zyp::newtrm(S);
    const int tk = S.nt;
    S.cf[tk] = zyp::coef_recip(S, f);
    S.itb[tk] = slot;
    zyp::settop(S, slot);
    S.ivar[slot] = x;
    S.iexp[slot] = k;
    const int first = S.nt + 1;
    zyp::mult(S, tk, tk, S.isb[a2], S.ise[a2]);
    zyp::defsum(S, a2, first, S.nt);
    zyp::pack(S);
    zyp::addsum(S, a2, a0, zyp::coef_one(), a0);
  }
  if (fixed) zyp::renam(S, xfree, x, a0);
}

// zyp::taylor_expand without its fast path (same contract).
inline void taylor_expand(zyp::State& S, int sv, const int* xs, int m, bool fixed) {
  zyp::zerotm(S);
  zyp::defsum(S, 1, S.nt, S.nt);
  if (S.tay0 == 0) {
    S.tay0 = zyp::varnum(S, "A?0");
    S.tay1 = zyp::varnum(S, "A?1");
    S.tay2 = zyp::varnum(S, "A?2");
  }
  const int a0 = S.tay0;
  const int xfree = S.nv + 1;
  if (fixed && xfree > S.NVAR) zyp::bomb(S, 4, zyp::tag::NVAR);
  const int nterms = S.ise[sv] - S.isb[sv] + 1;
  for (int n = 0; n < nterms; ++n) {
    // Read afresh from isb[sv] on each pass, because the packing inside taylor_in can move the
    // terms of sv.
    const int t = S.isb[sv] + n;
    const int first = S.nt + 1;
    zyp::copyt(S, t, t, zyp::coef_one());
    if (S.nt < first) continue;
    zyp::defsum(S, a0, S.nt, S.nt);
    for (int k = 0; k < m; ++k) taylor_in(S, xs[k], fixed, xfree);
    zyp::addsum(S, a0, 1, zyp::coef_one(), 1);
  }
  zyp::setsum(S, sv);
  zyp::order(S, sv);
  zyp::delsum(S, a0);
  if (fixed && m > 0) {
    const int x = xs[m - 1];
    // The workspaces can still hold xfree, an index past nv, so it is turned back into the last x
    // expanded. That rename can leave a term's variables out of ascending order, which order then
    // restores.
    for (int w : {S.tay1, S.tay2}) {
      bool borrowed = false, ascend = true;
      if (S.isb[w] != 0)
        for (int t = S.isb[w]; t <= S.ise[w]; ++t)
          for (int k = S.itb[t]; k <= S.ite[t]; ++k) {
            borrowed = borrowed || S.ivar[k] == xfree;
            ascend = ascend && (k == S.itb[t] || S.ivar[k] > S.ivar[k - 1]);
          }
      if (borrowed) zyp::renam(S, xfree, x, w);
      if (borrowed || !ascend) zyp::order(S, w);
    }
  }
}

}  // namespace zypref
