// Substitution of a sum for a variable, truncated at maxe, with a cache of
// the powers of a many-term sum; and the expansion of every variable that
// owns a sum.
#include <array>
#include <string>
#include <vector>

#include "algebra/algebra.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"
#include "subst/internal.h"
#include "subst/subst.h"

namespace zyp {

bool PowerCache::get(State& S, int e) {
  if (e < jp) return true;
  if (ipb[jp] == 0 && jp > 1) return false;
  if (e == jp) return true;

  // The powers are formed at the top and copied to the scratch store;
  // the term store is given back as it was, product record included.
  const StoreMark m0 = mark(S);
  const KProd kp0 = S.kp;
  int cb, ce;  // current power in the term store
  if (jp == 1) {
    ntt = 0;
    nft = 0;
    cb = S.isb[a];
    ce = S.ise[a];
  } else {
    cb = S.nt + 1;
    for (int i = ipb[jp]; i <= ipe[jp]; ++i) {
      newtrm(S);
      S.cf[S.nt] = S.cft[i];
      S.itb[S.nt] = S.itetop + 1;
      int k = S.itetop;
      for (int f = S.itbt[i]; f <= S.itet[i]; ++f) {
        ++k;
        slotcheck(S, k);
        S.ivar[k] = S.ivart[f];
        S.iexp[k] = S.iexpt[f];
      }
      settop(S, k);
    }
    ce = S.nt;
  }
  while (jp < e) {
    const int pb = S.nt + 1;
    mult(S, S.isb[a], S.ise[a], cb, ce);
    if (S.nt < pb) {
      // Empty: every higher power is empty as well.
      ++jp;
      ipb[jp] = 0;
      release(S, m0);
      S.kp = kp0;
      return false;
    }
    ++jp;
    if (jp > kMaxPow) bomb(S, 4, tag::maxjp);
    ipb[jp] = ntt + 1;
    for (int i = pb; i <= S.nt; ++i) {
      if (ntt + 1 > S.NTERMT) bomb(S, 4, tag::NTERMT);
      ++ntt;
      S.cft[ntt] = S.cf[i];
      S.itbt[ntt] = nft + 1;
      for (int f = S.itb[i]; f <= S.ite[i]; ++f) {
        if (nft + 1 > S.NTOTT) bomb(S, 4, tag::NTOTT);
        ++nft;
        S.ivart[nft] = S.ivar[f];
        S.iexpt[nft] = S.iexp[f];
      }
      S.itet[ntt] = nft;
    }
    ipe[jp] = ntt;
    cb = pb;
    ce = S.nt;
  }
  release(S, m0);
  S.kp = kp0;
  return true;
}

namespace {


// The term-by-term build: each product term inserted in order into the
// result (prodtm, prodts).
struct Insert {
  State& S;
  void product(Coef c, bool scratch) {
    if (scratch) prodts(S, c);
    else prodtm(S, c);
  }
  bool power(PowerCache& pc, int e) { return pc.get(S, e); }
};

// The fast build: the same products taken by SubsBuild. The power cache
// forms its powers at the top the term-by-term build would have.
struct Accumulate {
  State& S;
  SubsBuild& B;
  void product(Coef c, bool scratch) { B.product(S, c, scratch); }
  bool power(PowerCache& pc, int e) {
    if (!pc.forms(e)) return pc.get(S, e);
    B.tops_as_built(S);
    const bool r = pc.get(S, e);
    B.tops_back(S);
    return r;
  }
};

// The sum of a for variable b in the sum of s: every term t*b^e becomes
// t*(sum of a)^e, truncated at maxe. The product terms go to `out` in
// canonical order of s's terms and a's (or its power's) terms.
template <class Out>
void build(State& S, int a, int b, int s, Out& out) {
  PowerCache pc;
  pc.a = a;
  const bool one = S.isb[a] == S.ise[a];
  S.kp.ptb = S.nt + 1;
  const int sb = S.isb[s];
  const int se = S.ise[s];
  for (int t = sb; t <= se; ++t) {
    const int pt = pow2(S, t);
    if (pt > S.maxe) break;
    S.kp.lfb = S.itb[t];
    S.kp.lfe = S.ite[t];
    bool done = false;
    for (int f = S.itb[t]; f <= S.ite[t] && !done; ++f) {
      if (S.ivar[f] != b) continue;
      const int e = S.iexp[f];
      S.kp.lskip = f;
      if (e == 1) {
        for (int u = S.isb[a]; u <= S.ise[a]; ++u) {
          S.kp.rfb = S.itb[u];
          S.kp.rfe = S.ite[u];
          if (static_cast<long long>(pow2(S, u)) + pt > S.maxe) break;
          out.product(coef_mul(S, S.cf[t], S.cf[u]), false);
        }
        done = true;
      } else if (one) {
        const int u = S.isb[a];
        done = true;
        const long long pu = static_cast<long long>(pow2(S, u)) * e;
        if (pu + pt > S.maxe) break;
        const int n = S.ite[u] - S.itb[u] + 1;
        if (n > S.NTOTT) bomb(S, 4, tag::NTOTT);
        for (int i = 0; i < n; ++i) {
          const int k = S.itb[u] + i;
          S.ivart[i + 1] = S.ivar[k];
          S.iexpt[i + 1] = expo16(S, static_cast<long long>(S.iexp[k]) * e);
        }
        S.kp.rfb = 1;
        S.kp.rfe = n;
        out.product(coef_powmul(S, S.cf[t], S.cf[u], e, tag::subs2), true);
      } else if (e > 1) {
        done = true;
        if (!out.power(pc, e)) break;
        for (int v = pc.ipb[e]; v <= pc.ipe[e]; ++v) {
          S.kp.rfb = S.itbt[v];
          S.kp.rfe = S.itet[v];
          if (static_cast<long long>(pow2t(S, v)) + pt > S.maxe) break;
          out.product(coef_mul(S, S.cf[t], S.cft[v]), true);
        }
      } else if (S.np >= 2) {
        wline(S, "  " + msg_name(S, b) + " occurs to a negative power in " +
                     msg_name(S, s) + "  term " + fw(t - sb + 1, 4));
      }
    }
    if (!done) {
      S.kp.lskip = 0;
      S.kp.rfb = 0;
      out.product(S.cf[t], false);
    }
  }
}

// The fast build when it applies; false when it does not or would meet a
// capacity or a report, with the store as it was (the term-by-term build
// then runs and meets it in its own state).
bool build_fast(State& S, int a, int b, int s, int fast_min) {
  if (!S.fast_paths || S.ise[s] - S.isb[s] + 1 < fast_min || !subs_fast_applies(S, a, b, s))
    return false;
  // What the build may change before it commits: the tops, the peaks (the
  // power cache raises them; a peak past a capacity would end the next
  // newtrm at once) and the product record.
  const StoreMark m = mark(S);
  const int maxnt = S.maxnt, maxite = S.maxite;
  const KProd kp = S.kp;
  auto give_back = [&] {
    release(S, m);
    S.maxnt = maxnt;
    S.maxite = maxite;
    S.kp = kp;
  };
  SubsBuild B(S);
  try {
    Accumulate out{S, B};
    build(S, a, b, s, out);
  } catch (const Bombed&) {
    give_back();
    return false;
  } catch (const SubsBuild::Fallback&) {
    give_back();
    return false;
  }
  B.commit(S);
  return true;
}

}  // namespace

// The new sum is built at the top in canonical order and registered as the
// sum of s.
bool subs_from(State& S, int a, int b, int s, int fast_min) {
  if (S.isb[s] == 0 || S.isb[a] == 0) bomb(S, 3, tag::subs1);
  if (!build_fast(S, a, b, s, fast_min)) {
    Insert out{S};
    build(S, a, b, s, out);
  }
  const bool same = same_as_sum(S, S.kp.ptb, s);
  defsum(S, s, S.kp.ptb, S.nt);
  return same;
}

static bool subs_into(State& S, int a, int b, int s) { return subs_from(S, a, b, s, kSubsFastMin); }

// Whether the terms ptb..nt just built repeat the sum of s term for term.
bool same_as_sum(const State& S, int ptb, int s) {
  // The new terms as the compaction will leave them: zero terms dropped,
  // and the zero sum when nothing is left.
  int t = S.isb[s];
  bool any = false;
  for (int i = ptb; i <= S.nt; ++i) {
    if (coef_zero_pack(S.cf[i])) continue;
    any = true;
    if (t > S.ise[s]) return false;
    if (coef_cmp(S.cf[i], S.cf[t]) != 0) return false;
    if (S.ite[i] - S.itb[i] != S.ite[t] - S.itb[t]) return false;
    for (int k = S.itb[i], j = S.itb[t]; k <= S.ite[i]; ++k, ++j)
      if (S.ivar[k] != S.ivar[j] || S.iexp[k] != S.iexp[j]) return false;
    ++t;
  }
  if (!any) return S.isb[s] == S.ise[s] && coef_zero_pack(S.cf[S.isb[s]]);
  return t == S.ise[s] + 1;
}

void subs(State& S, int a, int b, int s) { subs_into(S, a, b, s); }

// Substitutes in the sum of v every variable that owns a sum, rescanning
// from the first term after each substitution.
// True when the sum of w has a term holding a factor of w whose power of
// the truncation variable is not positive.
// When w is the truncation variable itself and `again` (a substitution of
// it has been made and e is still there), e^k becomes the k-th power of its
// sum, whose powers of e grow only when every term holds e^2 or more: a
// term with e to the first power, or a term free of e beside one holding
// it, gives the powers back as they were, and the rounds would change only
// the coefficients for good.
static bool regenerates(const State& S, int w, bool again) {
  if (again && w == 2) {
    bool low = false, holds = false;
    for (int u = S.isb[w]; u <= S.ise[w]; ++u) {
      const int p = pow2(S, u);
      if (p == 1) return true;
      low = low || p <= 0;
      holds = holds || p != 0;
    }
    if (low && holds) return true;
  }
  for (int u = S.isb[w]; u <= S.ise[w]; ++u) {
    if (pow2(S, u) > 0) continue;
    for (int k = S.itb[u]; k <= S.ite[u]; ++k)
      if (S.ivar[k] == w && S.iexp[k] != 0) return true;
  }
  return false;
}

namespace {

// The first factor of terms f..l - 1 whose variable has a sum: its
// variable, term and slot (variable 0: none).
void first_sum_factor(const State& S, int f, int l, int& w, int& tw, int& kw) {
  w = tw = kw = 0;
  for (int t = f; t < l; ++t)
    for (int k = S.itb[t]; k <= S.ite[t]; ++k)
      if (S.isb[S.ivar[k]] != 0) {
        w = S.ivar[k];
        tw = t;
        kw = k;
        return;
      }
}

// The same over v's sum; a large sum is searched in pieces on the threads,
// the first piece that holds one giving it.
void first_sum_factor(const State& S, int v, int& w, int& tw, int& kw) {
  const int b = S.isb[v], e = S.ise[v];
  const size_t n = e >= b ? static_cast<size_t>(e - b + 1) : 0;
  const size_t np = term_pieces(S, n);
  if (np == 0) {
    first_sum_factor(S, b, e + 1, w, tw, kw);
    return;
  }
  std::vector<std::array<int, 3>> hit(np);
  run_term_pieces(S, b, n, np, [&](size_t p, int f, int l) {
    first_sum_factor(S, f, l, hit[p][0], hit[p][1], hit[p][2]);
  });
  w = tw = kw = 0;
  for (const auto& h : hit)
    if (h[0] != 0) {
      w = h[0];
      tw = h[1];
      kw = h[2];
      return;
    }
}

}  // namespace

void subsal_by(State& S, int v, SubsInto into) {
  for (bool again = false;; again = true) {
    int w, tw, kw;
    first_sum_factor(S, v, w, tw, kw);
    if (w == 0) return;
    // A sum that holds its own variable in a term that truncation can never
    // drop (no positive power of the truncation variable) brings that
    // variable back with every substitution: the expansion cannot end.
    if (regenerates(S, w, again)) {
      bool kept = true;
      for (int t = S.isb[v]; t <= tw && kept; ++t) kept = pow2(S, t) <= S.maxe;
      if (kept) bomb(S, 3, tag::subsal2);
    }
    // A one-term sum of w holding w^-1 turns w^e into w^-e times a power of
    // the truncation variable, and the next round turns it back: the term
    // comes back every second round, which the repeat test below (one
    // round) does not see. It ends only when truncation drops it between.
    if (S.isb[w] == S.ise[w] && S.iexp[kw] != 0) {
      const int u = S.isb[w];
      bool inverse = false;
      for (int k = S.itb[u]; k <= S.ite[u]; ++k)
        inverse = inverse || (S.ivar[k] == w && S.iexp[k] == -1);
      if (inverse && pow2(S, tw) + pow2(S, u) * S.iexp[kw] <= S.maxe) bomb(S, 3, tag::subsal2);
    }
    // A substitution that changes nothing would be repeated without end:
    // a zero or negative power of a many-term sum is never expanded (subs
    // copies its term, with its message), so the rescan would find it again.
    const bool negative_power = S.iexp[kw] <= 0 && S.ise[w] > S.isb[w];
    if (into(S, w, w, v))
      bomb(S, 3, negative_power ? tag::subsal1 : tag::subsal2);
  }
}

void subsal(State& S, int v) { subsal_by(S, v, subs_into); }

}  // namespace zyp
