// Sum registry: attaching a term range to a variable, detaching it, handing
// the scratch result of variable 1 to a variable, and the zero term. Every
// change lowers minios to the position it touched and ends with a pack.
#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"

namespace zyp {

namespace {

inline void lower_minios(State& S, int p) {
  if (p < S.minios) S.minios = p;
}

}  // namespace

void defsum(State& S, int v, int first, int last) {
  if (last == S.nt && first == last + 1) {
    zerotm(S);
    last = S.nt;
  }
  if (first > last) bomb(S, 3, tag::defsum1);
  if (S.isb[v] == 0) {
    if (S.ise[S.iosi[S.ns]] >= first) bomb(S, 3, tag::defsum3);
    S.ns += 1;
    S.ios[v] = S.ns;
    S.iosi[S.ns] = v;
    S.isb[v] = first;
    S.ise[v] = last;
    lower_minios(S, S.ns);
    pack(S);
    return;
  }
  const int p = S.ios[v];
  lower_minios(S, p);
  const bool inside = first >= S.isb[v] && last <= S.ise[v];
  const bool stays_last = p == S.ns && first >= S.isb[v];
  if (!inside && !stays_last) {
    if (first <= S.ise[S.iosi[S.ns]]) bomb(S, 3, tag::defsum2);
    // v moves to the last position; the sums above it move down by one.
    S.ios[v] = S.ns;
    for (int k = p; k < S.ns; ++k) {
      S.iosi[k] = S.iosi[k + 1];
      S.ios[S.iosi[k]] = k;
    }
    S.iosi[S.ns] = v;
  }
  S.isb[v] = first;
  S.ise[v] = last;
  pack(S);
}

void delsum(State& S, int v) {
  if (S.isb[v] == 0) return;
  const int p = S.ios[v];
  lower_minios(S, p);
  if (p == 0 || S.ns == 0) bomb(S, 3, tag::delsum1);
  S.ns -= 1;
  for (int k = p; k <= S.ns; ++k) {
    S.iosi[k] = S.iosi[k + 1];
    S.ios[S.iosi[k]] = k;
  }
  S.iosi[S.ns + 1] = 0;
  S.ios[v] = 0;
  S.isb[v] = 0;
  S.ise[v] = 0;
  pack(S);
}

void setsum(State& S, int v) {
  const int b = S.isb[v];
  const int p = S.ios[v];
  if (b != 0) lower_minios(S, p);
  S.ios[v] = S.ios[1];
  S.iosi[S.ios[v]] = v;
  S.isb[v] = S.isb[1];
  S.ise[v] = S.ise[1];
  if (b != 0) {
    // Variable 1 keeps v's old place with the first factor of its first
    // term as a one-term placeholder.
    S.ios[1] = p;
    S.iosi[p] = 1;
    S.isb[1] = b;
    S.ise[1] = b;
    S.ite[b] = S.itb[b];
    pack(S);
    return;
  }
  zerotm(S);
  S.isb[1] = 0;
  defsum(S, 1, S.nt, S.nt);
}

void zerotm(State& S) {
  const int x = S.itetop + 1;
  newtrm(S);
  S.cf[S.nt] = coef_zero();
  S.itb[S.nt] = x;
  settop(S, x);
  S.ivar[x] = 2;
  S.iexp[x] = 0;
}

}  // namespace zyp
