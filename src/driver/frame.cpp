// Run frame: the capacity checks of the two store tops and the fixed-width
// text fields.
#include <cmath>
#include <cstdio>

#include "driver/driver.h"

namespace zyp {

// ------------------------------------------------------------ text fields

std::string fi(long long v, int w) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%*lld", w, v);
  if (n > w) return std::string(static_cast<size_t>(w), '*');
  return buf;
}

std::string ff(double v, int w, int d) {
  char buf[64];
  if (!std::isfinite(v)) return std::string(static_cast<size_t>(w), '*');
  int n = std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  std::string s(buf);
  if (n == w + 1) {
    // A fixed-point field drops the zero before the point when short of room.
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  }
  if (static_cast<int>(s.size()) > w)
    return std::string(static_cast<size_t>(w), '*');
  return s;
}

void wline(State& S, std::string_view text) {
  S.out.append(text);
  S.out.push_back('\n');
}

// ------------------------------------------------------------ capacity checks

// The store arrays carry a few spare elements past their capacity, so the
// tops may stand one past it while the report (and its dump) is written;
// no caller writes there, since the report never returns.
void newtrm(State& S) {
  S.nt += 1;
  if (S.nt > S.maxnt) S.maxnt = S.nt;
  if (S.maxnt > NTERM) bomb(S, 4, tag::NTERM);
}

void settop(State& S, int p) {
  if (p < 0 || p > NTOT + 1) p = NTOT + 1;
  S.itetop = p;
  S.ite[S.nt] = p;
  if (p > S.maxite) S.maxite = p;
  if (S.maxite > NTOT) bomb(S, 4, tag::NTOT);
}

int expo16(State& S, long long e) {
  if (e < -32768 || e > 32767) bomb(S, 3, tag::expo16);
  return static_cast<int>(e);
}

}  // namespace zyp
