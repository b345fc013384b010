// Store check: the invariants that hold between two commands, and the packed
// layout of the sums below minios (all sums, once pack has run). Every index
// is range-checked before it is followed, so a broken store is described,
// never read out of bounds.
#include <string>

#include "coef/coef.h"
#include "store/store.h"

namespace zyp {

namespace {

std::string at(const char* what, long long i) {
  return std::string(what) + " " + std::to_string(i);
}

// Term t of the sum at position k: factor checks of items 4 to 7.
std::string check_term(const State& S, int k, int t) {
  // The place is spelt out only for a failure: the check runs after every
  // command of every fuzzed run.
  auto where = [&] { return at("position", k) + ", " + at("term", t); };
  if (S.itb[t] > S.ite[t]) return where() + ": itb > ite";
  if (!coef_denominator_ok(S.cf[t])) return where() + ": negative denominator";
  if (coef_is_zero(S.cf[t]) && (S.itb[t] != S.ite[t] || S.ivar[S.itb[t]] != 2))
    return where() + ": zero coefficient with factors other than the constant";
  for (int s = S.itb[t]; s <= S.ite[t]; ++s) {
    const int w = S.ivar[s];
    if (w < 1 || w > S.nv) return where() + ": " + at("slot", s) + " names no variable";
    if (w == 1) return where() + ": " + at("slot", s) + " refers to variable 1";
    // A factor may name a variable that has a sum: a sum is expanded when it
    // is built, and keeps the variables that receive sums only afterwards.
    if (s > S.itb[t]) {
      if (S.iexp[s] == 0) return where() + ": " + at("slot", s) + " has exponent 0";
      if (w <= S.ivar[s - 1])
        return where() + ": " + at("slot", s) + " out of variable order";
    }
  }
  return "";
}

// Packed content of the sum of v at position k.
std::string check_packed_sum(const State& S, int k, int v) {
  auto where = [&] { return at("position", k); };
  const int b = S.isb[v], e = S.ise[v];
  for (int t = b; t <= e; ++t) {
    if (t > b && S.itb[t] != S.ite[t - 1] + 1)
      return where() + ", " + at("term", t) + ": factor slots not back to back";
    if (coef_zero_pack(S.cf[t])) {
      if (b != e) return where() + ", " + at("term", t) + ": zero term in a longer sum";
      if (!coef_is_zero_sum(S.cf[t]))
        return where() + ": zero sum without the coefficient 0/1";
    }
    for (int s = S.itb[t]; s <= S.ite[t]; ++s) {
      if (S.iexp[s] != 0) continue;
      if (S.itb[t] != S.ite[t] || S.ivar[s] != 2)
        return where() + ", " + at("term", t) + ": zero power other than the constant factor";
    }
  }
  return "";
}

}  // namespace

std::string check_store(const State& S) {
  // Counters and tops within the tables.
  if (S.nv < 1 || S.nv > S.NVAR) return at("nv out of range:", S.nv);
  if (S.ns < 1 || S.ns > S.nv) return at("ns out of range:", S.ns);
  if (S.nt < 1 || S.nt > S.NTERM) return at("nt out of range:", S.nt);
  if (S.itetop < 1 || S.itetop > S.NTOT) return at("itetop out of range:", S.itetop);

  // 1. Positions and variables are inverse of each other.
  for (int k = 1; k <= S.ns; ++k) {
    const int v = S.iosi[k];
    if (v < 1 || v > S.nv) return at("position", k) + ": iosi names no variable";
    if (S.ios[v] != k) return at("position", k) + ": ios(iosi) differs";
  }
  // 2. A variable has a sum exactly when it stands at a position.
  for (int v = 1; v <= S.nv; ++v) {
    const int p = S.ios[v];
    const bool placed = p >= 1 && p <= S.ns && S.iosi[p] == v;
    if ((S.isb[v] != 0) != placed)
      return at("variable", v) + (placed ? ": at a position without a sum"
                                         : ": sum without a position");
  }
  // Term and slot ranges of every sum lie within the tops.
  for (int k = 1; k <= S.ns; ++k) {
    const int v = S.iosi[k];
    const int b = S.isb[v], e = S.ise[v];
    if (b < 1 || e < b || e > S.nt)
      return at("position", k) + ": term range " + std::to_string(b) + ".." +
             std::to_string(e) + " outside 1.." + std::to_string(S.nt);
    for (int t = b; t <= e; ++t) {
      if (S.itb[t] < 1 || S.itb[t] > S.itetop || S.ite[t] < 1 || S.ite[t] > S.itetop)
        return at("position", k) + ", " + at("term", t) + ": factor slots outside 1..itetop";
    }
  }
  // 3. Sums follow each other without gaps in the factor store.
  for (int k = 2; k <= S.ns; ++k) {
    const int prev = S.ise[S.iosi[k - 1]], cur = S.isb[S.iosi[k]];
    if (S.ite[prev] + 1 != S.itb[cur]) return at("position", k) + ": factor gap before the sum";
  }
  // 4 to 7. Terms of the sums at positions 2 to ns.
  for (int k = 2; k <= S.ns; ++k) {
    const int v = S.iosi[k];
    for (int t = S.isb[v]; t <= S.ise[v]; ++t) {
      std::string f = check_term(S, k, t);
      if (!f.empty()) return f;
    }
  }
  // 8. The last sum ends at the tops.
  const int last = S.ise[S.iosi[S.ns]];
  if (last != S.nt) return "last sum ends at term " + std::to_string(last) + ", nt is " + std::to_string(S.nt);
  if (S.ite[last] != S.itetop)
    return "last sum ends at slot " + std::to_string(S.ite[last]) + ", itetop is " +
           std::to_string(S.itetop);

  // Packed layout of the sums that pack has put in place (below minios);
  // the placeholder at position 1 is exempt from the content rules.
  const int placed = S.minios - 1 < S.ns ? S.minios - 1 : S.ns;
  if (placed >= 1) {
    const int v1 = S.iosi[1];
    if (S.isb[v1] != 1 || S.itb[1] != 1) return "position 1: not at term 1 and slot 1";
  }
  for (int k = 1; k <= placed; ++k) {
    const int v = S.iosi[k];
    if (k > 1 && S.isb[v] != S.ise[S.iosi[k - 1]] + 1)
      return at("position", k) + ": terms not back to back";
    if (k == 1) {
      for (int t = S.isb[v] + 1; t <= S.ise[v]; ++t)
        if (S.itb[t] != S.ite[t - 1] + 1)
          return at("position", 1) + ", " + at("term", t) + ": factor slots not back to back";
      continue;
    }
    std::string f = check_packed_sum(S, k, v);
    if (!f.empty()) return f;
  }
  // Sums not yet packed lie wholly above the sums below them.
  for (int k = placed + 1 > 2 ? placed + 1 : 2; k <= S.ns; ++k) {
    if (S.isb[S.iosi[k]] <= S.ise[S.iosi[k - 1]])
      return at("position", k) + ": sum not above the sum below it";
  }
  return "";
}

}  // namespace zyp
