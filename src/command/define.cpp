// Commands that define sums from the input text: def, del, the order
// command that fixes the numbering of the variables, and extract, which
// takes a run of consecutive terms out of a sum.
#include <algorithm>
#include <string>
#include <vector>

#include "algebra/algebra.h"
#include "coef/coef.h"
#include "command/command.h"
#include "driver/driver.h"
#include "input/input.h"
#include "read/read.h"
#include "store/store.h"
#include "subst/subst.h"

namespace zyp {

namespace {

// The words of the command line (its comment already blanked).
std::vector<std::string> words(const State& S) {
  std::vector<std::string> w;
  for (int k = 1; k <= NCOL;) {
    if (S.cline[k] == ' ') {
      ++k;
      continue;
    }
    const int b = k;
    while (k <= NCOL && S.cline[k] != ' ') ++k;
    w.emplace_back(S.cline + b, static_cast<size_t>(k - b));
  }
  return w;
}

// The command word the line begins with when it has the form of a command
// of the manual, else "". Words that are also likely names of variables
// count only in their command's form (s X for Y in Z; di, ex, np, nb with
// an =; if with a dotted operator); z never (z f reads as a term as well).
std::string command_word(const State& S) {
  const std::vector<std::string> w = words(S);
  if (w.empty()) return "";
  const std::string& a = w[0];
  const std::string line(S.cline + 1, NCOL);
  const bool eq = line.find('=') != std::string::npos;
  static const char* const kPlain[] = {"order", "maxe",  "def",    "define",  "del",  "delete",
                                       "count", "print", "form",   "dump",    "compute", "taylor",
                                       "taylor*", "ndump", "lab", "goto", "proc", "call",
                                       "ret",   "flush"};
  for (const char* p : kPlain)
    if (a == p) return a;
  if (a == "end" && (w.size() == 1 || w[1].rfind("in", 0) == 0)) return a;
  if (a == "the" && w.size() >= 2 && w[1] == "derivative") return a;
  if (a == "s" && w.size() >= 5 && w[2] == "for" && w[4] == "in") return a;
  if ((a == "di" || a == "np" || a == "nb") && eq) return a;
  if (a.size() <= 3 && a.rfind("ex", 0) == 0 && (a.size() == 2 || (a[2] >= '1' && a[2] <= '9')) &&
      eq)
    return a;
  if (a == "if")
    for (size_t i = 1; i < w.size(); ++i)
      if (w[i].size() >= 3 && w[i].front() == '.' && w[i].back() == '.') return a;
  return "";
}

// A line of a list (def or order, begun at script line `begun`) that has
// the form of a command: most likely the blank line that ends the list was
// forgotten. A fatal report from here to the end of the list names it.
void check_list_line(State& S, int begun, const char* what) {
  const std::string c = command_word(S);
  if (c.empty()) return;
  S.hint = std::string("the ") + what + " list begun at line " + std::to_string(begun) +
           " needs a blank line to end it";
  warn(S, 1, tag::listcmd,
       "this line begins with the command word " + c + " but is read as " +
           (what[0] == 'd' ? "a term" : "names") + " of the " + what + " list begun at line " +
           std::to_string(begun) + "; end the list with a blank line before it");
}

}  // namespace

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
    const int x = n.last < NCOL ? fndnb(S, n.last + 1, NCOL) : -1;
    if (x != -1)
      warn(S, x, tag::ignored,
           "without = after the name, def reads the terms from the next lines up to a blank line "
           "and ignores the text from here; write def NAME = TERM for a single term");
    const int begun = S.batch_first + S.line - 1;
    for (;;) {
      const bool skip = nxtlin(S);
      if (S.np >= 2) echo(S);
      if (skip) break;
      check_list_line(S, begun, "def");
      term(S, 1);
    }
    S.hint.clear();
  }
  defsum(S, 1, first, S.nt);
  order(S, 1);
  subsal(S, 1);
  setsum(S, n.num);
  S.nb_cut[n.num] = 0;
}

// del NAME NAME ...: detaches the sums; names without a sum are left alone.
void delcmd(State& S) {
  int q = nxt(S, 4, NCOL, ' ');
  for (;;) {
    const int f = nxtch(S, q, NCOL);
    const Name n = numv(S, f, NCOL);
    delsum(S, n.num);
    S.nb_cut[n.num] = 0;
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
    // The names are read as a term, which is then given back.
    const StoreMark m0 = mark(S);
    term(S, b);
    release(S, m0);
    return;
  }
  int p = 1;
  const int begun = S.batch_first + S.line - 1;
  for (int line = 1; line <= 300; ++line) {
    const bool skip = nxtlin(S);
    if (S.np >= 2) echo(S);
    if (skip) {
      S.hint.clear();
      return;
    }
    check_list_line(S, begun, "order");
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
  S.hint.clear();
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
    if (!coef_term_number(S.cf[t], k, std::max(32767, S.NTERM))) {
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
  long long lo = getbound(S, p1, p2 - 1);
  const int p3 = fndnb(S, m + 1, NCOL);
  const int p4 = fndch(S, p3, NCOL, ' ');
  long long hi = getbound(S, p3, p4 - 1);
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
