// A sum written as assignment statements of a fixed-form program text:
// the statement text starts in column 7, column 6 marks continuation
// lines, and no factor extends beyond column 72. Lines are composed in
// cline, which the command no longer needs.
#include <cstring>

#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "output/output.h"

namespace zyp {

namespace {

constexpr int kFirstText = 7;   // first column of statement text
constexpr int kMark = 6;        // continuation mark column
constexpr int kLastFactor = 72; // no factor may end beyond this column
constexpr int kLastWritten = 75;
constexpr int kContCol = 11;    // column before a continued factor

void blank(State& S) { std::memset(S.cline + 1, ' ', NCOL); }

// Stores c at column col; the callers' layout never reaches beyond the
// line, and the bound keeps it that way.
void setc(State& S, int col, char c) {
  if (col >= 1 && col <= NCOL) S.cline[col] = c;
}

void putname(State& S, int col, int v) {
  for (int j = 0; j < S.lpv[v]; ++j) setc(S, col + j, S.pv[v][j]);
}

void writeline(State& S) {
  int last = kLastWritten;
  while (last >= 1 && S.cline[last] == ' ') --last;
  wline(S, std::string_view(S.cline + 1, static_cast<size_t>(last)));
}

// Ends the line and starts a continuation line.
void continuation(State& S, int& col) {
  writeline(S);
  blank(S);
  setc(S, kMark, '.');
  col = kContCol;
}

int ndigits(int a) {
  int n = 1;
  while (a >= 10) {
    a /= 10;
    ++n;
  }
  return n;
}

}  // namespace

// Writes term i of the sum being written, advancing the column `col`.
static void txterm(State& S, int i, int& col);

void txsum(State& S) {
  const int p = nxt(S, 1, NCOL, ' ');
  const int v = numv(S, p, NCOL).num;
  if (S.np == 0 || S.isb[v] == 0) return;
  const int L = S.lpv[v];
  blank(S);
  putname(S, kFirstText, v);
  setc(S, kFirstText + L, '=');
  int col = kFirstText + L;
  int n = 0;
  for (int t = S.isb[v]; t <= S.ise[v]; ++t) {
    txterm(S, t, col);
    blank(S);
    setc(S, kMark, '.');
    col = kFirstText;
    ++n;
    if (n >= 10 && t != S.ise[v]) {
      // The next ten terms form a new statement: name = name + ...
      setc(S, kMark, ' ');
      putname(S, kFirstText, v);
      setc(S, kFirstText + L, '=');
      putname(S, kFirstText + L + 1, v);
      col = kFirstText + 2 * L;
      n = 0;
    }
  }
}

static void txterm(State& S, int i, int& col) {
  if (S.np == 0) return;
  for (char c : coef_stmt_text(S, i)) {
    // A coefficient too long for the line (zypbig) goes on in continuation
    // lines, where a compiler reads the digits as one constant.
    if (col + 1 > kLastFactor) continuation(S, col);
    setc(S, ++col, c);
  }
  for (int k = S.itb[i]; k <= S.ite[i]; ++k) {
    const int w = S.ivar[k];
    const int e = S.iexp[k];
    const int a = e < 0 ? -e : e;
    const int L = S.lpv[w];
    const int X = a == 1 ? 0 : 2 + ndigits(a);
    if (col + 1 + L + X > kLastFactor) continuation(S, col);
    ++col;
    // A bare sign coefficient needs no multiplication sign after it.
    const char prev = S.cline[col - 1];
    if (prev != '+' && prev != '-') setc(S, col, '*');
    if (e < 0) setc(S, col, '/');
    putname(S, col + 1, w);
    col += L;
    if (a != 1) {
      setc(S, ++col, '*');
      setc(S, ++col, '*');
      for (char c : std::to_string(a)) setc(S, ++col, c);
    }
  }
  writeline(S);
}

}  // namespace zyp
