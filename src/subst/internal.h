// The name of a variable as the messages of the substitution show it, and
// the fast build of subs (used only inside subst/).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/state.h"

namespace zyp {

// Columns of a name in the substitution messages, in both builds. A name
// that fills zypreal's wider slot is written whole.
inline constexpr int kMsgNameW = 15;
static_assert(kMsgNameW <= NAMEL);

// Name of variable v blank-padded to kMsgNameW columns.
inline std::string msg_name(const State& S, int v) {
  const int len = S.lpv[v] < 0 ? 0 : (S.lpv[v] > NAMEL ? NAMEL : S.lpv[v]);
  std::string n(S.pv[v], static_cast<size_t>(len));
  if (len < kMsgNameW) n.append(static_cast<size_t>(kMsgNameW - len), ' ');
  return n;
}

inline constexpr int kMaxPow = 30;  // highest power kept in the cache

// Power of the truncation variable in term t (its first factor, if any).
inline int pow2(const State& S, int t) {
  const int k = S.itb[t];
  return S.ivar[k] == 2 ? S.iexp[k] : 0;
}

// The same for scratch term t.
inline int pow2t(const State& S, int t) {
  const int k = S.itbt[t];
  return S.ivart[k] == 2 ? S.iexpt[k] : 0;
}

// Powers a^2 .. a^jp of one many-term sum, held in the scratch store for
// the duration of one subs call (subs.cpp); the powers are formed at the
// top and the store given back as it was, peaks aside.
struct PowerCache {
  int a = 0;
  int jp = 1;
  int ntt = 0;  // scratch terms in use
  int nft = 0;  // scratch factor slots in use
  // One spare entry: an empty power may be marked one above the last cached.
  int ipb[kMaxPow + 2]{};
  int ipe[kMaxPow + 2]{};
  // Makes a^e (e > 1) available; false when it is empty.
  bool get(State& S, int e);
  // Whether get(S, e) forms powers at the top (else it answers at once:
  // true for a power already made, false past an empty one).
  bool forms(int e) const { return e > jp && !(ipb[jp] == 0 && jp > 1); }
};

// The fast build of subs (fastsubs.cpp). The term-by-term build inserts
// each product term into the result in canonical order (prodtm, prodts);
// its result is fixed by the distinct products in canonical order, each
// coefficient summed in the order the products come, and the factor slots
// laid out in the order the distinct products first appear. SubsBuild
// takes the products in the same order, finds each one's like term in a
// hash table, and writes the store only at commit. It throws Fallback
// where the term-by-term build would reach a capacity, and passes on the
// reports of the coefficient steps and expo16; the caller then gives the
// store back and runs the term-by-term build, which meets the report in
// its own state.
class SubsBuild {
 public:
  struct Fallback {};
  // The build starts at the tops as they are.
  explicit SubsBuild(const State& S);
  // The product of the record S.kp with coefficient c (prodtm's and
  // prodts's arguments; right factors in the scratch store when `scratch`).
  void product(State& S, Coef c, bool scratch);
  // Before and after a step that forms terms at the top (the power cache):
  // the tops and peaks as the term-by-term build has them at this point,
  // with the stale term a merge leaves above them; then the tops back.
  void tops_as_built(State& S);
  void tops_back(State& S);
  // Writes the result, in canonical order, at the top as the term-by-term
  // build leaves it: the terms, their slots, the stale term of a last
  // merge, the tops and the peaks. Ends nothing.
  void commit(State& S);

 private:
  struct Term {
    Coef c;
    int off, len;  // factors at fv/fe[off .. off+len-1]
    uint64_t hash;
  };
  int find(uint64_t h, const int* v, const int* e, int n) const;
  void grow();
  void write_pending(State& S) const;

  int ptb_, base_;        // first term, slot top at the start
  int top_;               // slot top of the build so far
  int peak_nt_, peak_ite_;
  std::vector<Term> terms_;          // the distinct products, as first met
  std::vector<int> fv_, fe_;         // their factors, back to back
  std::vector<int> slot_;            // hash table: term index + 1, 0 free
  std::vector<int> pv_, pe_;         // the product being formed (room for any)
  // The last product merged since the last new term: the term-by-term
  // build leaves it in the entry above the result.
  bool pending_ = false;
  Coef pc_{};
  int ptop_ = 0, pn_ = 0;
  std::vector<int> ppv_, ppe_;
};

// The sum of a for b in the sum of s, registered; returns whether it
// repeats the old one. The fast build serves sums of s of fast_min terms or
// more: below kSubsFastMin its fixed cost is more than the insertions save
// (the tests give 1).
inline constexpr int kSubsFastMin = 64;
bool subs_from(State& S, int a, int b, int s, int fast_min);
// Whether the terms ptb..nt just built repeat the sum of s term for term,
// as the compaction will leave them.
bool same_as_sum(const State& S, int ptb, int s);
// subsal with the substitution of a sum for its own variable given: into(S,
// w, w, v) builds the sum of v with the sum of w for w, registers it and
// says whether it repeats the old one (subs uses its own; the tests give
// the term-by-term one).
using SubsInto = bool (*)(State& S, int a, int b, int s);
void subsal_by(State& S, int v, SubsInto into);

// Whether the fast build gives the term-by-term result for subs of a for b
// in s: every term of both sums in canonical form (so that like terms are
// equal factor lists and the insertion order is the sort order), and no
// message the loop would write.
bool subs_fast_applies(const State& S, int a, int b, int s);

}  // namespace zyp
