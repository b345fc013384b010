// The term reader: one term of a sum from the command line.
#include <string>

#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "read/read.h"
#include "store/store.h"

namespace zyp {

// Before a factor only blanks belong; the name reader skips anything else
// up to the next letter, so a sign, a digit, a point or a parenthesis
// there is lost ("1 + x" is x, "x^2 3 y" is x^2 y). zypreal's "1/2 x",
// where the 2 is skipped after the slash, has its own warning.
static void skipped(State& S, int pos, bool slash) {
  const int f = fndnb(S, pos, NCOL);
  if (f == -1) return;
  const char c = S.cline[f];
  const bool digit = isdigitc(S, c);
  if (!(digit || c == '+' || c == '-' || c == '.' || c == '(')) return;
  if (cfg::kReal && slash && digit && f == pos && isdigitc(S, col(S, pos - 2))) return;
  std::string w = "the ";
  w += c;
  w += " here is skipped: a term is a coefficient and a product of names, so only a name may "
       "follow";
  if (c == '+' || c == '-')
    w += "; a term holds no sums: write each term on its own line of a def list";
  else
    w += "; write a number only as the coefficient at the start of the term or as an exponent";
  warn(S, f, tag::termskip, w);
}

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
  // "1.5e-3" is 1.5 e^-3 (a coefficient, then a name with its exponent).
  {
    const char l = col(S, pos), b = col(S, pos - 1), sg = col(S, pos + 1);
    if ((l == 'e' || l == 'E' || l == 'd' || l == 'D') && (isdigitc(S, b) || b == '.') &&
        (sg == '+' || sg == '-') && isdigitc(S, col(S, pos + 2)))
      warn(S, pos, tag::sciform,
           std::string("the number before ") + l + sg + " is the coefficient of the factor " + l +
               " with exponent " + sg + "n, not a power of ten; write the value out (0.0015, "
               "not 1.5e-3), and a factor as 1.5 " + l + sg + "3 with a blank");
  }
  int k = S.itetop;
  do {
    int s = 1;
    if (col(S, pos) == '*') ++pos;
    bool slash = false;
    if (col(S, pos) == '/') {
      s = -1;
      ++pos;
      slash = true;
    }
    skipped(S, pos, slash);
    const Name n = numv(S, pos, NCOL);
    for (int j = n.first; j <= n.last; ++j) {
      const char c = S.cline[j];
      if (c == ',' || c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}') {
        warn(S, j, tag::namechar,
             std::string("the name ") + std::string(S.cline + n.first, n.last - n.first + 1) +
                 " holds the character '" + c +
                 "', which ends no name and groups nothing; separate names and factors by "
                 "blanks only");
        break;
      }
    }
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

}  // namespace zyp
