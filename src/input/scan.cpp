// Column searches on the command line and the character classes they use.
// Every search walks [start, end] upwards and stops at the first column
// that qualifies; an empty range (start > end) finds nothing.
#include <algorithm>

#include "driver/driver.h"
#include "input/input.h"

namespace zyp {

// The character table holds runs of consecutive codes, so a class test is
// a range test against the first and last entry of its run.
static bool inrun(const State& S, char c, int first, int len) {
  return c >= S.alpha[first] && c <= S.alpha[first + len - 1];
}

bool isletter(const State& S, char c) {
  return inrun(S, c, 1, 26) || inrun(S, c, cfg::kAlphaUpperA, 26);
}

bool isdigitc(const State& S, char c) {
  return inrun(S, c, cfg::kAlphaDigit0, 10);
}

// A non-empty range must lie inside the line: nothing outside it is read.
static void range_check(State& S, int start, int end) {
  if (start < 1 || end > NCOL) bomb(S, 3, tag::scan1);
}

template <typename Pred>
static int search(State& S, int start, int end, Pred qualifies) {
  if (start > end) return -1;
  range_check(S, start, end);
  for (int k = start; k <= end; ++k)
    if (qualifies(S.cline[k])) return k;
  return -1;
}

int fndch(State& S, int start, int end, char c) {
  return search(S, start, end, [c](char x) { return x == c; });
}

int fndlet(State& S, int start, int end) {
  return search(S, start, end, [&S](char x) { return isletter(S, x); });
}

int fndnb(State& S, int start, int end) {
  return search(S, start, end, [](char x) { return x != ' '; });
}

int fndnd(State& S, int start, int end) {
  return search(S, start, end, [&S](char x) { return !isdigitc(S, x); });
}

// The column a failed strict search names: where it began, within the line.
static int began(int start) { return std::clamp(start, 1, NCOL); }

int nxt(State& S, int start, int end, char c) {
  int k = fndch(S, start, end, c);
  if (k == -1) {
    if constexpr (cfg::kReal) {
      std::string l = " nxt did not find ";
      l += c;
      l += " in " + fi(start, 4) + fi(end, 4);
      wline(S, l);
    }
    bomb_at(S, 3, tag::nxt, began(start));
  }
  return k;
}

int nxtch(State& S, int start, int end) {
  int k = fndlet(S, start, end);
  if (k == -1) bomb_at(S, 3, tag::nxtch, began(start));
  return k;
}

int nxtnb(State& S, int start, int end) {
  int k = fndnb(S, start, end);
  if (k == -1) bomb_at(S, 3, tag::nxtnb, began(start));
  return k;
}

}  // namespace zyp
