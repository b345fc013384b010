// Run frame: the State's tables, the fatal report, output lines and the
// fixed-width text fields.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "driver/driver.h"

namespace zyp {

namespace {

constexpr size_t kFlushAt = 1 << 16;  // output bytes held before the sink takes them

// Characters of v written in decimal, its sign included.
int digits(long long v) {
  char buf[32];
  return std::snprintf(buf, sizeof buf, "%lld", v);
}

}  // namespace

State::State(const Caps& c)
    : NTERM(c.nterm), NTOT(c.ntot), NVAR(c.nvar), NINCH(c.ninch),
      NINL(c.ninl), NLAB(c.nlab), NDER(c.nder), NTERMT(c.nterm / 2),
      NTOTT(c.ntot / 2),
      cf(NTERM + 5), itb(NTERM + 5), ite(NTERM + 5),
      iexp(NTOT + 12), ivar(NTOT + 12),
      lpv(NVAR + 1), ios(NVAR + 1), iosi(NVAR + 2), isb(NVAR + 1),
      ise(NVAR + 1), pv(NVAR + 1, NAMEL),
      ider(4, NDER + 1), idind(NDIND + 1, NVAR + 1),
      lablin(NLAB + 1), lablen(NLAB + 1), labnam(NLAB + 1, NAMEL),
      ilb(NINL + 1), ile(NINL + 1), linch(NINCH + 1),
      cft(NTERMT + 1), itbt(NTERMT + 1), itet(NTERMT + 1),
      iexpt(NTOTT + 1), ivart(NTOTT + 1) {}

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

std::string fw(long long v, int w) { return fi(v, std::max(w, digits(v))); }

void wline(State& S, std::string_view text) {
  S.out.append(text);
  S.out.push_back('\n');
  if (S.sink && S.out.size() >= kFlushAt) flush_out(S);
}

void flush_out(State& S) {
  if (!S.sink || S.out.empty()) return;
  const bool ok = S.sink(S.out);
  S.out.clear();
  if (!ok) throw OutputLost{};
}

// ------------------------------------------------------------ fatal report

void bomb(const State& S, int kind, const char* tag) { throw Bombed{kind, tag, S.line}; }

// ------------------------------------------------------------ exponents

int expo16(State& S, long long e) {
  if (e < -32768 || e > 32767) bomb(S, 3, tag::expo16);
  return static_cast<int>(e);
}

}  // namespace zyp
