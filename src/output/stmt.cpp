// A sum written as assignment statements of a fixed-form program text:
// the statement text starts in column 7, column 6 marks continuation
// lines, and no factor extends beyond column 72. Lines are composed in a
// buffer of the command line's width.
#include <cstring>

#include "coef/coef.h"
#include "driver/driver.h"
#include "output/output.h"

namespace zyp {

namespace {

constexpr int kFirstText = 7;   // first column of statement text
constexpr int kMark = 6;        // continuation mark column
constexpr int kLastFactor = 72; // no factor may end beyond this column
constexpr int kLastWritten = 75;
constexpr int kContCol = 11;    // column before a continued factor

// The line being composed, columns 1..NCOL.
struct Text {
  char c[NCOL + 1];
};

void blank(Text& T) { std::memset(T.c + 1, ' ', NCOL); }

// Stores c at column col; the callers' layout never reaches beyond the
// line, and the bound keeps it that way.
void setc(Text& T, int col, char c) {
  if (col >= 1 && col <= NCOL) T.c[col] = c;
}

void putname(const State& S, Text& T, int col, int v) {
  for (int j = 0; j < S.lpv[v]; ++j) setc(T, col + j, S.pv[v][j]);
}

void writeline(State& S, const Text& T) {
  int last = kLastWritten;
  while (last >= 1 && T.c[last] == ' ') --last;
  wline(S, std::string_view(T.c + 1, static_cast<size_t>(last)));
}

// Ends the line and starts a continuation line.
void continuation(State& S, Text& T, int& col) {
  writeline(S, T);
  blank(T);
  setc(T, kMark, '.');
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
static void txterm(State& S, Text& T, int i, int& col);

void statements(State& S, int v) {
  if (S.np == 0 || S.isb[v] == 0) return;
  const int L = S.lpv[v];
  Text T;
  blank(T);
  putname(S, T, kFirstText, v);
  setc(T, kFirstText + L, '=');
  int col = kFirstText + L;
  int n = 0;
  for (int t = S.isb[v]; t <= S.ise[v]; ++t) {
    txterm(S, T, t, col);
    blank(T);
    setc(T, kMark, '.');
    col = kFirstText;
    ++n;
    if (n >= 10 && t != S.ise[v]) {
      // The next ten terms form a new statement: name = name + ...
      setc(T, kMark, ' ');
      putname(S, T, kFirstText, v);
      setc(T, kFirstText + L, '=');
      putname(S, T, kFirstText + L + 1, v);
      col = kFirstText + 2 * L;
      n = 0;
    }
  }
}

static void txterm(State& S, Text& T, int i, int& col) {
  if (S.np == 0) return;
  for (char c : coef_stmt_text(S, i)) {
    // A coefficient too long for the line (zypbig) goes on in continuation
    // lines, where a compiler reads the digits as one constant.
    if (col + 1 > kLastFactor) continuation(S, T, col);
    setc(T, ++col, c);
  }
  for (int k = S.itb[i]; k <= S.ite[i]; ++k) {
    const int w = S.ivar[k];
    const int e = S.iexp[k];
    const int a = e < 0 ? -e : e;
    const int L = S.lpv[w];
    const int X = a == 1 ? 0 : 2 + ndigits(a);
    if (col + 1 + L + X > kLastFactor) continuation(S, T, col);
    ++col;
    // A bare sign coefficient needs no multiplication sign after it.
    const char prev = T.c[col - 1];
    if (prev != '+' && prev != '-') setc(T, col, '*');
    if (e < 0) setc(T, col, '/');
    putname(S, T, col + 1, w);
    col += L;
    if (a != 1) {
      setc(T, ++col, '*');
      setc(T, ++col, '*');
      for (char c : std::to_string(a)) setc(T, ++col, c);
    }
  }
  writeline(S, T);
}

}  // namespace zyp
