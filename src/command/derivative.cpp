// the derivative of X wrt T is XD (or 0): an entry of the derivative
// table. The words are found by their letters: the blank after the first
// "o", the blank after the next "w", then "=" or the blank after "i".
#include "calculus/calculus.h"
#include "command/command.h"
#include "driver/driver.h"
#include "input/input.h"

namespace zyp {

void thderv(State& S) {
  // The differentiated variable follows the blank after the first "o".
  int o = nxt(S, 2, NCOL, 'o');
  int b = nxt(S, o, NCOL, ' ');
  Name ni = numv(S, b + 1, NCOL);
  // The with-respect-to variable follows the blank after the next "w".
  int w = nxt(S, ni.last + 1, NCOL, 'w');
  int b2 = nxt(S, w, NCOL, ' ');
  Name nj = numv(S, b2 + 1, NCOL);

  // Separator: an "=", else the blank after the next "i" (of "is").
  int sep = fndch(S, nj.last + 1, NCOL, '=');
  if (sep == -1) {
    int ic = fndch(S, nj.last + 1, NCOL, 'i');
    if (ic == -1) bomb(S, 3, tag::thderv1);
    sep = nxt(S, ic, NCOL, ' ');
  }
  int c = fndnb(S, sep + 1, NCOL);
  if (c == -1) bomb(S, 3, tag::thderv2);
  const bool zero = S.cline[c] == '0';
  int k = 0;
  if (!zero) k = numv(S, sep + 1, NCOL).num;

  defder(S, ni.num, nj.num, k, zero);
}

}  // namespace zyp
