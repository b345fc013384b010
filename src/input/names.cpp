// Variable and label names: read a name from the command line, find it in
// its table, and enter it when it is new.
#include <cstring>
#include <string_view>

#include "driver/driver.h"
#include "input/input.h"

namespace zyp {

static bool ends_name(char c) {
  return c == ' ' || c == '+' || c == '-' || c == '*' || c == '/' || c == '=' ||
         c == '^';
}

// Locates the name that begins at the first letter in [start, end]. A name
// that cannot fit a name slot ends the run: the tables hold NAMEL characters.
static Name locate(State& S, int start, int end) {
  Name n;
  n.first = nxtch(S, start, end);
  n.last = end;
  for (int k = n.first + 1; k <= end; ++k)
    if (ends_name(S.cline[k])) {
      n.last = k - 1;
      break;
    }
  if (n.last - n.first + 1 > NAMEL) bomb(S, 3, tag::name1);
  return n;
}

static bool same(std::string_view name, const char* slot, int len) {
  return len == static_cast<int>(name.size()) &&
         std::memcmp(slot, name.data(), name.size()) == 0;
}

static void store_name(std::string_view name, char* slot) {
  std::memset(slot, ' ', NAMEL);
  std::memcpy(slot, name.data(), name.size());
}

static std::string_view text_of(const State& S, const Name& n) {
  return {S.cline + n.first, static_cast<size_t>(n.last - n.first + 1)};
}

int varnum(State& S, std::string_view name) {
  if (static_cast<int>(name.size()) > NAMEL) bomb(S, 3, tag::name1);
  // Variables with sums first, from the highest order position down.
  for (int k = S.ns; k >= 1; --k) {
    int v = S.iosi[k];
    if (v < 1 || v > S.nv) continue;
    if (same(name, S.pv[v], S.lpv[v])) return v;
  }
  for (int v = 1; v <= S.nv; ++v) {
    if (S.isb[v] != 0) continue;
    if (same(name, S.pv[v], S.lpv[v])) return v;
  }
  S.nv += 1;
  if (S.nv > S.NVAR) bomb(S, 4, tag::NVAR);
  S.lpv[S.nv] = static_cast<int>(name.size());
  store_name(name, S.pv[S.nv]);
  return S.nv;
}

Name numv(State& S, int start, int end) {
  if (start > end) bomb(S, 3, tag::numv);
  Name n = locate(S, start, end);
  n.num = varnum(S, text_of(S, n));
  return n;
}

Name numl(State& S, int start, int end) {
  if (end < start) bomb(S, 3, tag::numl);
  Name n = locate(S, start, end);
  for (int k = 1; k <= S.nlab; ++k)
    if (same(text_of(S, n), S.labnam[k], S.lablen[k])) {
      n.num = k;
      return n;
    }
  S.nlab += 1;
  if (S.nlab > S.NLAB) bomb(S, 4, tag::NLAB);
  n.num = S.nlab;
  S.lablen[n.num] = n.last - n.first + 1;
  S.lablin[n.num] = -1;  // not defined until the batch reader meets it
  store_name(text_of(S, n), S.labnam[n.num]);
  return n;
}

}  // namespace zyp
