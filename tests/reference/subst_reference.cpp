// The substitution of a sum for a variable as it stood before the fast
// build: every product term inserted in order by the term-by-term product
// (tests/unit/subsfast_test.cpp holds the fast build to it). The power
// cache is subs's own, and the expansion of every variable that owns a sum
// runs this substitution through subsal_by. Kept as it was; do not speed it
// up.
#include "reference/subst_reference.h"

#include <string>

#include "algebra/algebra.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "reference/reference.h"
#include "store/store.h"
#include "subst/internal.h"

namespace zypref {

using namespace zyp;

namespace {

// The sum of a for variable b in the sum of s: every term t*b^e becomes
// t*(sum of a)^e, truncated at maxe. The result is built in canonical order
// by prodtm/prodts and registered as the new sum of s. Returns whether the
// new sum repeats the old one.
bool subs_into(State& S, int a, int b, int s) {
  if (S.isb[s] == 0 || S.isb[a] == 0) bomb(S, 3, tag::subs1);
  PowerCache pc;
  pc.a = a;
  const bool one = S.isb[a] == S.ise[a];
  S.kp.ptb = S.nt + 1;
  const int sb = S.isb[s];
  const int se = S.ise[s];
  for (int t = sb; t <= se; ++t) {
    const int pt = pow2(S, t);
    if (pt > S.maxe) break;
    S.kp.lfb = S.itb[t];
    S.kp.lfe = S.ite[t];
    bool done = false;
    for (int f = S.itb[t]; f <= S.ite[t] && !done; ++f) {
      if (S.ivar[f] != b) continue;
      const int e = S.iexp[f];
      S.kp.lskip = f;
      if (e == 1) {
        for (int u = S.isb[a]; u <= S.ise[a]; ++u) {
          S.kp.rfb = S.itb[u];
          S.kp.rfe = S.ite[u];
          if (static_cast<long long>(pow2(S, u)) + pt > S.maxe) break;
          zypref::prodtm(S, coef_mul(S, S.cf[t], S.cf[u]));
        }
        done = true;
      } else if (one) {
        const int u = S.isb[a];
        done = true;
        const long long pu = static_cast<long long>(pow2(S, u)) * e;
        if (pu + pt > S.maxe) break;
        const int n = S.ite[u] - S.itb[u] + 1;
        if (n > S.NTOTT) bomb(S, 4, tag::NTOTT);
        for (int i = 0; i < n; ++i) {
          const int k = S.itb[u] + i;
          S.ivart[i + 1] = S.ivar[k];
          S.iexpt[i + 1] = expo16(S, static_cast<long long>(S.iexp[k]) * e);
        }
        S.kp.rfb = 1;
        S.kp.rfe = n;
        zypref::prodts(S, coef_powmul(S, S.cf[t], S.cf[u], e, tag::subs2));
      } else if (e > 1) {
        done = true;
        if (!pc.get(S, e)) break;
        for (int v = pc.ipb[e]; v <= pc.ipe[e]; ++v) {
          S.kp.rfb = S.itbt[v];
          S.kp.rfe = S.itet[v];
          if (static_cast<long long>(pow2t(S, v)) + pt > S.maxe) break;
          zypref::prodts(S, coef_mul(S, S.cf[t], S.cft[v]));
        }
      } else if (S.np >= 2) {
        wline(S, "  " + msg_name(S, b) + " occurs to a negative power in " +
                     msg_name(S, s) + "  term " + fw(t - sb + 1, 4));
      }
    }
    if (!done) {
      S.kp.lskip = 0;
      S.kp.rfb = 0;
      zypref::prodtm(S, S.cf[t]);
    }
  }
  const bool same = same_as_sum(S, S.kp.ptb, s);
  defsum(S, s, S.kp.ptb, S.nt);
  return same;
}

}  // namespace

void subs(State& S, int a, int b, int s) { subs_into(S, a, b, s); }

// The expansion of every variable that owns a sum, by the substitution
// above.
void subsal(State& S, int v) { subsal_by(S, v, subs_into); }

}  // namespace zypref
