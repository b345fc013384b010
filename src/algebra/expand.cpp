// Series power R := (1 + X)^p by the binomial series, and the extract
// command, which takes a run of consecutive terms out of a sum.
#include <algorithm>

#include "driver/zyp.h"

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
    if (k > NTERMT) bomb(S, 3, tag::expnd5);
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

// ------------------------------------------------------------ extrct

void extrct(State& S) {
  const int c = nxt(S, 2, NCOL, ' ');
  const int m = fndch(S, c, NCOL, '-');

  if (m == -1) {
    // ex[n] NAME1 = term NAME2 of NAME3
    int n = 1;
    const int dg = idigit(S, c - 1);
    if (dg >= 1) n = dg;
    const Name n1 = numv(S, c, NCOL);
    const int q = nxt(S, n1.last, NCOL, '=');
    const int r = nxt(S, q, NCOL, 'm');
    const Name n2 = numv(S, r + 1, NCOL);
    const int t = S.isb[n2.num];
    if (t == 0) bomb(S, 3, tag::extrct1);
    const int nlen = std::min(n2.last - n2.first + 1, NAMEL);
    int k = 0;
    if (!coef_term_number(S.cf[t], k)) {
      coef_bad_term_line(S, S.cf[t], S.cline + n2.first, nlen);
      bomb(S, 3, tag::extrct2);
    }
    const int o = nxt(S, n2.last + 1, NCOL, 'o');
    const int z = numv(S, o + 2, NCOL).num;
    if (S.ise[z] - S.isb[z] + 1 < k) {
      coef_bad_term_line(S, S.cf[t], S.cline + n2.first, nlen);
      bomb(S, 3, tag::extrct2);
    }
    const int from = S.isb[z] + k - 1;
    const int to = std::min(from + n - 1, S.ise[z]);
    const int first = S.nt + 1;
    copyt(S, from, to, coef_one());
    defsum(S, n1.num, first, S.nt);
    subsal(S, n1.num);
    return;
  }

  // ex NAME1 = terms LO-HI of NAME3, m the column of the "-"
  const Name n1 = numv(S, c, NCOL);
  const int q = nxt(S, n1.last, m, '=');
  const int t = nxt(S, q, m, 't');
  const int u = nxt(S, t, m, ' ');
  const int p1 = nxtnb(S, u, m);
  int p2 = fndch(S, p1, m, ' ');
  if (p2 == -1) p2 = m;
  // The bounds keep their full value: clipped to the sum's length and
  // checked against each other and against 1 before any term is taken.
  long long lo = getint(S, p1, p2 - 1).lv;
  const int p3 = fndnb(S, m + 1, NCOL);
  const int p4 = fndch(S, p3, NCOL, ' ');
  long long hi = getint(S, p3, p4 - 1).lv;
  const int o = nxt(S, p4, NCOL, 'o');
  const char c1 = o + 1 <= NCOL ? S.cline[o + 1] : ' ';
  const char c2 = o + 2 <= NCOL ? S.cline[o + 2] : ' ';
  if (c1 != 'f' && c2 != ' ') bomb(S, 3, tag::extrct5);
  const int z = numv(S, o + 2, NCOL).num;
  if (S.isb[z] == 0) bomb(S, 3, tag::extrct6);
  hi = std::min<long long>(hi, S.ise[z] - S.isb[z] + 1);
  if (hi < lo) bomb(S, 3, tag::extrct7);
  if (lo < 1) bomb(S, 3, tag::extrct8);
  const int first = S.nt + 1;
  copyt(S, S.isb[z] + static_cast<int>(lo) - 1,
        S.isb[z] + static_cast<int>(hi) - 1, coef_one());
  defsum(S, n1.num, first, S.nt);
  subsal(S, n1.num);
}

}  // namespace zyp
