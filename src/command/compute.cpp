// compute R = A op B: copy, sum, difference, product, quotient and series
// power of sums, and di R = dA/dx [= n], repeated differentiation. The
// table compacts the store afterwards.
#include "algebra/algebra.h"
#include "calculus/calculus.h"
#include "coef/coef.h"
#include "command/command.h"
#include "driver/driver.h"
#include "input/input.h"
#include "read/read.h"
#include "store/store.h"
#include "subst/subst.h"

namespace zyp {

namespace {

// The order after the second "=" of a differentiation: a written whole
// number, or the value held by a variable.
int diff_order(State& S, int ex) {
  const int eq = fndch(S, ex, NCOL, '=');
  if (eq == -1) return 1;
  const int c = nxtnb(S, eq + 1, NCOL);
  if (idigit(S, c) < 0) {
    const Name n = numv(S, c, NCOL);
    if (S.isb[n.num] == 0) bomb(S, 3, tag::comput14);
    return coef_diff_order(S, S.cf[S.isb[n.num]]);
  }
  const Expo g = getexp(S, eq + 1, false);
  if (g.next != -1 || g.expo < 1) bomb(S, 3, tag::comput2);
  return g.expo;
}

// A result made from a sum that a series power cut short (State::nb_cut)
// is cut short too.
void carry_cut(State& S, int R, int A, int B) {
  S.nb_cut[R] = static_cast<char>(S.nb_cut[A] | S.nb_cut[B]);
}

// di R = dA/dx [= n], the slash at column s.
void differentiation(State& S, int R, int p2, int s) {
  const Name a = numv(S, p2 + 1, s - 1);
  if (S.cline[p2] != 'd') bomb(S, 3, tag::comput1);
  if (S.newder != 0) setind(S);
  const int d2 = nxt(S, s, NCOL, 'd');
  const Name x = numv(S, d2 + 1, NCOL);
  const int n = diff_order(S, x.last);
  differentiate(S, R, a.num, x.num, n);
  carry_cut(S, R, a.num, a.num);
}

// An operand of compute is one name; what follows it up to `end` (the
// operator or the end of the line) is not read: "compute r = a*b+c"
// adds a and c.
Name operand(State& S, int start, int end) {
  const Name n = numv(S, start, end);
  const int x = n.last < end ? fndnb(S, n.last + 1, end) : -1;
  if (x != -1)
    warn(S, x, tag::ignored,
         "compute reads one name as each operand and the first operator only (+, then -, *, ^); "
         "the text from here up to the operator or the end of the line is ignored: compute one "
         "operation per line");
  return n;
}

}  // namespace

void comput(State& S) {
  const int p1 = nxt(S, 1, NCOL, ' ');
  const Name r = numv(S, p1, NCOL);
  const int R = r.num;
  const int q = nxt(S, r.last, NCOL, '=');
  const int s = fndch(S, q, NCOL, '/');

  if (s != -1) {
    const int p2 = nxtnb(S, q + 1, s - 1);
    if (S.cline[1] == 'd') {
      differentiation(S, R, p2, s);
    } else {
      const int A = operand(S, p2, s - 1).num;
      const int B = operand(S, s + 1, NCOL).num;
      quotient(S, R, A, B);
      carry_cut(S, R, A, B);
    }
    return;
  }

  if (S.cline[1] == 'd') bomb(S, 3, tag::comput3);

  // Only the first operator found, in the order + - * ^, counts.
  Coef m = coef_one();
  int o = fndch(S, q, NCOL, '+');
  if (o == -1) {
    o = fndch(S, q, NCOL, '-');
    if (o != -1) m = coef_int(-1);
  }
  if (o == -1) o = fndch(S, q, NCOL, '*');
  if (o == -1) o = fndch(S, q, NCOL, '^');

  if (o == -1) {
    const int A = operand(S, q, NCOL).num;
    if (S.isb[A] == 0) bomb(S, 3, tag::comput4);
    cpysum(S, A, R);
    subsal(S, R);
    carry_cut(S, R, A, A);
    return;
  }

  const char op = S.cline[o];
  const int A = operand(S, q + 1, o - 1).num;
  if (op == '+' || op == '-') {
    const int B = operand(S, o + 1, NCOL).num;
    addsum(S, A, B, m, R);
    subsal(S, R);
    carry_cut(S, R, A, B);
    return;
  }
  bool power = op == '^';
  if (op == '*' && o < NCOL && S.cline[o + 1] == '*') {
    power = true;
    o += 1;
  }
  const int B = operand(S, o + 1, NCOL).num;
  if (power) {
    // The series power marks its own result when nb cuts it.
    const char cut = S.nb_cut[A];
    S.nb_cut[R] = 0;
    expnd(S, A, B, R);
    S.nb_cut[R] = static_cast<char>(S.nb_cut[R] | cut);
    return;
  }
  const int first = S.nt + 1;
  if (S.isb[R] == 0) mult_new_sum(S, S.isb[A], S.ise[A], S.isb[B], S.ise[B]);
  else mult(S, S.isb[A], S.ise[A], S.isb[B], S.ise[B]);
  defsum(S, R, first, S.nt);
  subsal(S, R);
  carry_cut(S, R, A, B);
}

}  // namespace zyp
