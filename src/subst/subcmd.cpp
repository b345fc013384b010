// The direct substitutions: a number for a variable, a variable for a
// variable, a variable for a monomial pattern and a sum for a pattern.
#include <algorithm>
#include <string>
#include <vector>

#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "store/store.h"
#include "subst/internal.h"
#include "subst/subst.h"

namespace zyp {

// The sum of x for the monomial pattern of y's sum in z: the pattern
// becomes the placeholder variable "A?0", which then receives the sum.
void subsp(State& S, int x, int y, int z) {
  const int w = varnum(S, "A?0");
  subr(S, y, w, z);
  subs(S, x, w, z);
}

namespace {

// Term t's factors v dropped as subn drops them: each one's slot given
// up, the later factors moving down, but the last slot of a term kept as
// v^0. When `coef`, term t's coefficient is multiplied by x to each
// power in turn on the way ("subn3", coef_powmul's).
void drop_factors(State& S, Coef x, int v, int t, bool coef) {
  int k = S.itb[t];
  while (k <= S.ite[t]) {
    if (S.ivar[k] != v) {
      ++k;
      continue;
    }
    if (coef) S.cf[t] = coef_powmul(S, S.cf[t], x, S.iexp[k], tag::subn3);
    S.iexp[k] = 0;
    if (S.ite[t] > S.itb[t]) {
      // Drop the slot; the later factors move down (k is tested again).
      for (int j = k; j < S.ite[t]; ++j) {
        S.ivar[j] = S.ivar[j + 1];
        S.iexp[j] = S.iexp[j + 1];
      }
      --S.ite[t];
    } else {
      ++k;
    }
  }
}

// subn's loop over a large sum in pieces on the threads: the coefficients
// first, into a list of their own, each multiplied by x to the powers of
// v in slot order as the loop does; then, when none of them raised a
// report or needed zypbig's pool, each term takes its coefficient and
// drops its factors v. False, with nothing written, when the sum is small
// or a piece failed (or two terms' slots overlap, which the pieces could
// not write apart): the loop then meets what failed where it always did.
bool subn_on_threads(State& S, Coef x, int v, int s) {
  const int tb = S.isb[s], te = S.ise[s];
  if (tb < 1 || te < tb || te > S.nt) return false;
  const size_t n = static_cast<size_t>(te - tb + 1), np = term_pieces(S, n);
  if (np == 0) return false;
  std::vector<Coef> cf(n);
  const bool made = coef_pieces(S, tb, n, np, [&](size_t, int f, int l, const auto& failed) {
    for (int t = f; t < l && !failed.load(std::memory_order_relaxed); ++t) {
      // Each term's slots after the last one's: the pieces then write
      // apart.
      if (S.itb[t] < 1 || S.ite[t] > S.NTOT || (t > tb && S.itb[t] <= S.ite[t - 1])) return false;
      Coef c = S.cf[t];
      for (int k = S.itb[t]; k <= S.ite[t]; ++k)
        if (S.ivar[k] == v) c = coef_powmul(S, c, x, S.iexp[k], tag::subn3);
      cf[static_cast<size_t>(t - tb)] = c;
    }
    return true;
  });
  if (!made) return false;
  run_term_pieces(S, tb, n, np, [&](size_t, int f, int l) {
    for (int t = f; t < l; ++t) {
      S.cf[t] = cf[static_cast<size_t>(t - tb)];
      drop_factors(S, x, v, t, false);
    }
  });
  return true;
}

}  // namespace

// The number x for variable v in the sum of s. A negative power divides
// exactly; 0 to a negative power ends the run.
void subn(State& S, Coef x, int v, int s) {
  if (S.isb[s] == 0) bomb(S, 3, tag::subn1);
  if (S.isb[v] != 0) bomb(S, 3, tag::subn2);
  if (!subn_on_threads(S, x, v, s))
    for (int t = S.isb[s]; t <= S.ise[s]; ++t) drop_factors(S, x, v, t, true);
  order(S, s);
}

// Variable a for variable b in the sum of s; order() merges a^i * a^j.
void subv(State& S, int a, int b, int s) {
  if (S.isb[s] == 0) bomb(S, 3, tag::subv1);
  if (S.isb[a] != 0 || S.isb[b] != 0) bomb(S, 3, tag::subv2);
  for (int t = S.isb[s]; t <= S.ise[s]; ++t)
    for (int k = S.itb[t]; k <= S.ite[t]; ++k)
      if (S.ivar[k] == b) S.ivar[k] = a;
  order(S, s);
}

// Variable q for the monomial of the first term of p's sum in the sum of s:
// a term divisible by the monomial m times (and no more) keeps what is left
// and gains q^m; its coefficient is divided by the pattern's once.
void subr(State& S, int p, int q, int s) {
  if (S.isb[p] == 0) bomb(S, 3, tag::subr1);
  if (S.isb[q] != 0) bomb(S, 3, tag::subr2);
  if (S.isb[s] == 0) bomb(S, 3, tag::subr4);
  const int first = S.nt + 1;
  const int pt = S.isb[p];
  const Coef cp = S.cf[pt];
  const int pb = S.itb[pt];
  const int pe = S.ite[pt];
  const bool single = pb == pe;
  const int sb = S.isb[s];
  const int se = S.ise[s];

  for (int t = sb; t <= se; ++t) {
    int m = cfg::kSubrMult;
    bool match = true;
    int j = S.itb[t];
    const int je = S.ite[t];
    for (int k = pb; k <= pe && match; ++k) {
      const int u = S.ivar[k];
      const int a = S.iexp[k];
      for (;;) {
        const int w = S.ivar[j];
        if (u < w) {
          match = false;
          break;
        }
        if (a == 0) bomb(S, 3, tag::subr3);
        const int b = S.iexp[j];
        const int r = b / a;
        if (u == w && r >= 1) {
          m = std::min(m, r);
          break;
        }
        if (u == w && single && S.np >= 2 && r <= -1) {
          wline(S, std::string(cfg::kReal ? "term" : " term") +
                       fw(t - sb + 1, 4) + " of " + msg_name(S, s) +
                       " has exponent of " + msg_name(S, u) +
                       " with different sign from " + msg_name(S, p));
        }
        ++j;
        if (j > je) {
          match = false;
          break;
        }
      }
    }

    if (!match) {
      copyt(S, t, t, coef_one());
      continue;
    }
    newtrm(S);
    const int n = S.nt;
    S.cf[n] = coef_div(S, S.cf[t], cp);
    S.itb[n] = S.itetop + 1;
    int top = S.itetop;
    int k = pb;
    for (int i = S.itb[t]; i <= je; ++i) {
      while (k <= pe && S.ivar[k] < S.ivar[i]) ++k;
      long long ex = S.iexp[i];
      if (k <= pe && S.ivar[k] == S.ivar[i])
        ex -= static_cast<long long>(m) * S.iexp[k];
      ++top;
      slotcheck(S, top);
      S.ivar[top] = S.ivar[i];
      S.iexp[top] = expo16(S, ex);
    }
    ++top;
    slotcheck(S, top);
    S.ivar[top] = q;
    S.iexp[top] = m;
    settop(S, top);
  }
  defsum(S, s, first, S.nt);
  order(S, s);
}

}  // namespace zyp
