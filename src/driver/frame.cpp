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
      NTOTT(c.ntot / 2), COEFMEM(c.coefmem),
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

// The script line the run is at: the line being read while a batch is
// read, else the line of the current command.
static int script_line(const State& S) {
  if (S.reading) return std::max(S.file_line, 1);
  return S.line >= 1 ? S.batch_first + S.line - 1 : std::max(S.batch_first - 1, 1);
}

static int script_column(const State& S, int col) {
  return col >= 1 ? col + S.shift : 0;
}

void bomb(const State& S, int kind, const char* tag) {
  throw Bombed{kind, tag, S.line, script_line(S), 0};
}

void bomb_at(const State& S, int kind, const char* tag, int col) {
  throw Bombed{kind, tag, S.line, script_line(S), script_column(S, col)};
}

// ------------------------------------------------------------ warnings

void warn(State& S, int col, const char* tag, std::string_view text) {
  if (S.warn_mode == WarnMode::off) return;
  const int line = script_line(S);
  if (!S.warned.emplace(line, tag).second) return;
  Warning w;
  w.line = line;
  w.column = script_column(S, col >= 1 ? col : 1);
  std::string_view t = tag;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  w.tag = std::string(t);
  w.text = std::string(text);
  S.warnings.push_back(w);
  if (S.on_warning) S.on_warning(w);
  if (S.warn_mode == WarnMode::strict) bomb_at(S, 3, tag, col >= 1 ? col : 1);
}

// ------------------------------------------------------------ names

std::string var_name(const State& S, int v) {
  if (S.lpv[v] < 1 || S.lpv[v] > NAMEL) return "";
  return std::string(S.pv[v], static_cast<size_t>(S.lpv[v]));
}

// ------------------------------------------------------------ exponents

int expo16(State& S, long long e) {
  if (e < -32768 || e > 32767) bomb(S, 3, tag::expo16);
  return static_cast<int>(e);
}

}  // namespace zyp
