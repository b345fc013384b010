// The control commands: labels (read with the batch), goto, procedures
// with a one-level call and ret, the conditional command, the user hook
// and end (in the table).
#include <string>

#include "coef/coef.h"
#include "command/command.h"
#include "command/internal.h"
#include "driver/driver.h"
#include "input/input.h"

namespace zyp {

namespace {

// Whole-sum equality: the factor spans slot by slot, then the number of
// terms and the coefficients term by term. Term boundaries inside the
// span are not compared.
bool sums_equal(const State& S, int a, int b) {
  const int fa = S.itb[S.isb[a]], la = S.ite[S.ise[a]];
  const int fb = S.itb[S.isb[b]], lb = S.ite[S.ise[b]];
  if (la - fa != lb - fb) return false;
  for (int i = 0; i <= la - fa; ++i)
    if (S.ivar[fa + i] != S.ivar[fb + i] || S.iexp[fa + i] != S.iexp[fb + i])
      return false;
  if (S.ise[a] - S.isb[a] != S.ise[b] - S.isb[b]) return false;
  for (int i = 0; i <= S.ise[a] - S.isb[a]; ++i)
    if (!coef_eq_if(S.cf[S.isb[a] + i], S.cf[S.isb[b] + i])) return false;
  return true;
}

}  // namespace

// Call: the return point is the call's own line; a call made inside a
// procedure replaces the outer one.
void callp(State& S) {
  int p = nxt(S, 3, NCOL, ' ');
  int k = numl(S, p, NCOL).num;
  if (S.lablin[k] == -1) bomb(S, 3, tag::call);
  S.iret = S.line;
  S.line = S.lablin[k];
}

// if a .op. b command
bool iftest(State& S) {
  int p1 = nxt(S, 2, NCOL, ' ');
  int p2 = nxt(S, p1, NCOL, '.');
  int a = numv(S, p1, p2 - 1).num;

  // Operator: 0 eq, 1 ne, 2 lt, 3 le, 4 gt, 5 ge.
  const char o1 = col(S, p2 + 1), o2 = col(S, p2 + 2);
  int op;
  if (o1 == 'n') {
    if (o2 != 'e') bomb(S, 3, tag::iftest4);
    op = 1;
  } else if (o1 == 'l' || o1 == 'g') {
    if (o2 != 'e' && o2 != 't') bomb(S, 5, tag::iftest5);
    op = (o1 == 'l' ? 2 : 4) + (o2 == 'e' ? 1 : 0);
  } else {
    if (o1 != 'e') bomb(S, 3, tag::iftest1);
    if (o2 != 'q') bomb(S, 3, tag::iftest2);
    op = 0;
  }
  if (col(S, p2 + 3) != '.') bomb(S, 3, tag::iftest3);
  Name nb = numv(S, p2 + 4, NCOL);
  int b = nb.num;

  bool result;
  if (a == b) {
    result = (op == 0 || op == 3 || op == 5);
  } else {
    // Both operands must own sums: there is nothing to compare otherwise.
    if (S.isb[a] == 0 || S.isb[b] == 0) bomb(S, 3, tag::iftest6);
    if (op <= 1) {
      bool eq = sums_equal(S, a, b);
      result = (op == 0) ? eq : !eq;
    } else {
      int c = coef_cmp(S.cf[S.isb[a]], S.cf[S.isb[b]]);
      switch (op) {
        case 2: result = c < 0; break;
        case 3: result = c <= 0; break;
        case 4: result = c > 0; break;
        default: result = c >= 0; break;
      }
    }
  }
  if (!result) return false;

  int c = nxtch(S, nb.last + 1, NCOL);
  int j = 1;
  S.shift += c - 1;  // the command after the test now starts in column 1
  for (int i = c; i <= NCOL; ++i) S.cline[j++] = S.cline[i];
  for (; j <= NCOL; ++j) S.cline[j] = ' ';
  for (int i = 1; i <= NCOL; ++i) S.cline0[i] = S.cline[i];
  return true;
}

// Goto: the next line fetched is the label's own line, so a procedure
// line reached this way skips its body.
void cmd_goto(State& S) {
  int p = nxt(S, 1, NCOL, ' ');
  int k = numl(S, p, NCOL).num;
  if (S.lablin[k] == -1) {
    wline(S, std::string(cfg::kLead) + "label not found");
    bomb(S, 3, tag::monitr7);
  }
  S.line = S.lablin[k] - 1;
}

// A procedure line reached in sequence: skip the body up to and including
// its return line (echoed at np >= 2, empty lines too).
void cmd_procedure(State& S) {
  do {
    nxtlin(S);
    if (S.np >= 2) echo(S);
  } while (!(S.cline[1] == 'r' && S.cline[2] == 'e' && S.cline[3] == 't'));
}

void cmd_return(State& S) {
  // A return with no call in this batch has nowhere to go.
  if (S.iret == 0) bomb(S, 3, tag::monitr11);
  S.line = S.iret;
}

void cmd_hook(State& S) {
  int v = numv(S, 2, NCOL).num;
  zhook(S, v);
}

void zhook(State&, int) {}

}  // namespace zyp
