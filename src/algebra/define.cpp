// Sums from the input text: the term reader, the def and del commands and
// the order command that fixes the numbering of the variables.
#include "driver/zyp.h"

namespace zyp {

namespace {

// Column k of the command line; columns outside 1..127 read as blank.
char col(const State& S, int k) {
  return (k >= 1 && k <= NCOL) ? S.cline[k] : ' ';
}

}  // namespace

// One term from column `start` to the end of the line, appended at nt + 1.
// Factors are stored as written; order() sorts and merges them later.
void term(State& S, int start) {
  newtrm(S);
  Coef c{};
  int pos = rdcoef(S, start, c);
  const int t = S.nt;
  S.cf[t] = c;
  S.itb[t] = S.itetop + 1;
  if (pos == -1) {
    // No factor: the constant factor (variable 2, exponent 0).
    const int k = S.itb[t];
    slotcheck(S, k);
    S.ivar[k] = 2;
    S.iexp[k] = 0;
    settop(S, k);
    return;
  }
  int k = S.itetop;
  do {
    int s = 1;
    if (col(S, pos) == '*') ++pos;
    if (col(S, pos) == '/') {
      s = -1;
      ++pos;
    }
    const Name n = numv(S, pos, NCOL);
    // A name ending in column 126 leaves one column, too few for an exponent.
    if (n.last == NCOL - 1 && col(S, NCOL) != ' ') bomb(S, 3, tag::term1);
    int x = 1;
    int next = -1;
    if (n.last <= NCOL - 2) {
      const Expo ex = getexp(S, n.last + 1, true);
      x = ex.expo;
      next = ex.next;
    }
    ++k;
    slotcheck(S, k);
    S.ivar[k] = n.num;
    S.iexp[k] = expo16(S, static_cast<long long>(s) * x);
    pos = next;
  } while (pos != -1);
  settop(S, k);
}

// def NAME = TERM, or def NAME followed by one term per line up to a blank
// line. The terms are ordered and expanded as the scratch sum, then handed
// over, so the old value of NAME is used inside its own definition.
void defcmd(State& S) {
  const int q = nxt(S, 4, NCOL, ' ');
  const int f = nxtch(S, q, NCOL);
  const Name n = numv(S, f, NCOL);
  const int first = S.nt + 1;
  const int eq = fndch(S, n.last, NCOL, '=');
  if (eq != -1) {
    term(S, eq + 1);
  } else {
    for (;;) {
      const bool skip = nxtlin(S);
      if (S.np >= 2) echo(S);
      if (skip) break;
      term(S, 1);
    }
  }
  defsum(S, 1, first, S.nt);
  order(S, 1);
  subsal(S, 1);
  setsum(S, n.num);
}

// del NAME NAME ...: detaches the sums; names without a sum are left alone.
void delcmd(State& S) {
  int q = nxt(S, 4, NCOL, ' ');
  for (;;) {
    const int f = nxtch(S, q, NCOL);
    const Name n = numv(S, f, NCOL);
    delsum(S, n.num);
    if (n.last >= NCOL) return;
    q = fndnb(S, n.last + 1, NCOL);
    if (q == -1) return;
  }
}

// order NAME NAME ... on one line (read as a term and discarded), or the
// names on the following lines up to a blank line: they receive the
// numbers 2, 3, ... in the order met.
void ordset(State& S) {
  const int b = nxt(S, 2, NCOL, ' ');
  const int nb = fndnb(S, b, NCOL);
  bool list = nb == -1;
  if constexpr (cfg::kReal) {
    if (nb != -1 && col(S, nb) == ';') list = true;
  }
  if (!list) {
    const int nt0 = S.nt;
    const int top0 = S.itetop;
    term(S, b);
    S.nt = nt0;
    S.itetop = top0;
    return;
  }
  int p = 1;
  for (int line = 1; line <= 300; ++line) {
    const bool skip = nxtlin(S);
    if (S.np >= 2) echo(S);
    if (skip) return;
    int q = 1;
    while (q <= NCOL) {
      const int f = fndlet(S, q, NCOL);
      if (f == -1) break;
      const Name n = numv(S, f, NCOL);
      ++p;
      if (n.num < p) bomb(S, 3, tag::ordset1);
      q = n.last + 1;
    }
  }
}

}  // namespace zyp
