// Canonical order: factors of a term ascending by variable with repeated
// variables combined, terms of a sum ascending by cmptrm with like terms
// merged.
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "coef/coef.h"
#include "driver/driver.h"
#include "store/internal.h"
#include "store/store.h"

namespace zyp {

// +1 when term a comes before term b, -1 when b comes before a, 0 for like
// terms. At the lowest variable where they differ the smaller exponent comes
// first (a missing variable counts as exponent 0); a list that runs out
// first puts its term first.
int cmptrm(const State& S, int a, int b) {
  int p = S.itb[a], q = S.itb[b];
  const int pe = S.ite[a], qe = S.ite[b];
  for (;;) {
    const int vp = S.ivar[p], vq = S.ivar[q];
    if (vp == vq) {
      if (S.iexp[p] > S.iexp[q]) return -1;
      if (S.iexp[p] < S.iexp[q]) return 1;
      ++p;
      ++q;
      if (p > pe) return q > qe ? 0 : 1;
      if (q > qe) return -1;
    } else if (vp < vq) {
      if (S.iexp[p] > 0) return -1;
      if (S.iexp[p] < 0) return 1;
      ++p;
      if (p > pe) return 1;
    } else {
      if (S.iexp[q] > 0) return 1;
      if (S.iexp[q] < 0) return -1;
      ++q;
      if (q > qe) return -1;
    }
  }
}

namespace {

// Removes factor slot k of a term whose last slot is ke.
inline void drop_slot(State& S, int k, int& ke) {
  for (int s = k; s < ke; ++s) {
    S.ivar[s] = S.ivar[s + 1];
    S.iexp[s] = S.iexp[s + 1];
  }
  ke -= 1;
}

// Brings the factor slots k0..ke of one term into canonical form: zero
// exponents removed, variables strictly ascending, repeated variables
// combined. Returns the new last slot; a term left without factors keeps
// slot k0 (with exponent 0).
int sort_factors(State& S, int k0, int ke) {
restart:
  if (k0 == ke) return ke;
  // Zero scan.
  for (int k = k0; k <= ke;) {
    if (S.iexp[k] != 0) {
      ++k;
      continue;
    }
    if (k == ke) {
      ke -= 1;
      if (ke <= k0) return k0;
      break;
    }
    drop_slot(S, k, ke);
  }
  if (ke == k0) return ke;
  // Insertion sort by variable.
  for (int k = k0 + 1; k <= ke;) {
    const int vk = S.ivar[k];
    if (vk > S.ivar[k - 1]) {
      ++k;
      continue;
    }
    if (vk == S.ivar[k - 1]) {
      const int e = expo16(S, static_cast<long long>(S.iexp[k - 1]) + S.iexp[k]);
      S.iexp[k - 1] = e;
      drop_slot(S, k, ke);
      if (e == 0) goto restart;
      continue;
    }
    if (k == k0 + 1) {
      std::swap(S.ivar[k0], S.ivar[k]);
      std::swap(S.iexp[k0], S.iexp[k]);
      ++k;
      continue;
    }
    int j = k - 2;
    for (; j >= k0; --j) {
      if (S.ivar[j] <= vk) break;
    }
    if (j >= k0 && S.ivar[j] == vk) {
      const int e = expo16(S, static_cast<long long>(S.iexp[j]) + S.iexp[k]);
      S.iexp[j] = e;
      drop_slot(S, k, ke);
      if (e == 0) goto restart;
      continue;
    }
    // Insert slot k at j + 1 (k0 when every slot before it is larger).
    const int ek = S.iexp[k];
    for (int s = k; s > j + 1; --s) {
      S.ivar[s] = S.ivar[s - 1];
      S.iexp[s] = S.iexp[s - 1];
    }
    S.ivar[j + 1] = vk;
    S.iexp[j + 1] = ek;
    ++k;
  }
  return ke;
}

// Phase 1, term by term: drop zero terms, canonical factors, truncation
// at maxe.
void phase1_terms(State& S, int ib, int& ie) {
  for (int i = ib; i <= ie;) {
    if (coef_zero_order(S.cf[i])) {
      deltrm(S, i, ie);
      continue;
    }
    const int k0 = S.itb[i];
    const int ke = sort_factors(S, k0, S.ite[i]);
    if (S.iexp[k0] == 0) S.ivar[k0] = 2;
    S.ite[i] = ke;
    if (S.ivar[k0] == 2 && S.iexp[k0] > S.maxe) {
      deltrm(S, i, ie);
    } else {
      ++i;
    }
  }
}

// Phase 2, term by term: insertion of each term into the sorted prefix;
// the first and the previous term are tried before bisecting.
void phase2_insert(State& S, int ib, int& ie) {
  for (int i = ib + 1; i <= ie;) {
    if (coef_zero_order(S.cf[i])) {
      deltrm(S, i, ie);
      continue;
    }
    int c = cmptrm(S, ib, i);
    if (c < 0) {
      movtrm(S, i, ib);
      ++i;
      continue;
    }
    if (c == 0) {
      S.cf[ib] = coef_add(S, S.cf[ib], S.cf[i]);
      deltrm(S, i, ie);
      continue;
    }
    c = cmptrm(S, i - 1, i);
    if (c > 0) {
      ++i;
      continue;
    }
    if (c == 0) {
      S.cf[i - 1] = coef_add(S, S.cf[i - 1], S.cf[i]);
      deltrm(S, i, ie);
      continue;
    }
    int lo = ib, hi = i - 1;
    bool merged = false;
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      c = cmptrm(S, mid, i);
      if (c < 0) {
        hi = mid;
      } else if (c > 0) {
        lo = mid;
      } else {
        S.cf[mid] = coef_add(S, S.cf[mid], S.cf[i]);
        deltrm(S, i, ie);
        merged = true;
        break;
      }
    }
    if (merged) continue;
    movtrm(S, i, hi);
    ++i;
  }
}

struct Entry {
  Coef c;
  int b, e;
};
inline Entry entry(const State& S, int t) { return {S.cf[t], S.itb[t], S.ite[t]}; }
inline void put(State& S, int t, const Entry& x) {
  S.cf[t] = x.c;
  S.itb[t] = x.b;
  S.ite[t] = x.e;
}

// Phase 1 with the deleted terms closed up in one pass. Removing a term
// shifts the terms after it down and leaves a copy of the range's last term
// one place past the new end; those copies are written as the shifting
// would leave them. False, with nothing changed, when combining repeated
// variables could leave the 16-bit exponent range (the term-by-term pass
// reports that in its own state).
bool phase1_fast(State& S, int ib, int& ie) {
  for (int i = ib; i <= ie; ++i) {
    if (coef_zero_order(S.cf[i])) continue;
    long long sum = 0;
    for (int k = S.itb[i]; k <= S.ite[i]; ++k) sum += S.iexp[k] < 0 ? -S.iexp[k] : S.iexp[k];
    if (sum > 32767) return false;
  }
  const int ie0 = ie;
  const Entry last0 = entry(S, ie0);
  int w = ib;
  bool last_gone = false;
  for (int r = ib; r <= ie0; ++r) {
    bool keep = !coef_zero_order(S.cf[r]);
    if (keep) {
      const int k0 = S.itb[r];
      const int ke = sort_factors(S, k0, S.ite[r]);
      if (S.iexp[k0] == 0) S.ivar[k0] = 2;
      S.ite[r] = ke;
      keep = !(S.ivar[k0] == 2 && S.iexp[k0] > S.maxe);
    }
    if (keep) {
      if (w != r) put(S, w, entry(S, r));
      ++w;
    } else if (r == ie0) {
      last_gone = true;
    }
  }
  if (last_gone) put(S, w, entry(S, ie0));
  for (int q = last_gone ? w + 1 : w; q <= ie0; ++q) put(S, q, last0);
  ie = w - 1;
  return true;
}

// Work memory of phase2_fast (State::order_work): nothing in it outlives
// the call that fills it.
struct OrderWork {
  std::vector<int> idx;    // the terms to sort, then sorted
  std::vector<int> tmp;    // the other buffer of the threaded sort
  std::vector<Coef> sums;  // per group of like terms: its coefficient
  std::vector<int> heads;  // per group: its first term
  std::vector<int> ends;   // per group: the head's first and last slot
};

// The State's work memory, made on first use (out of line, so that the
// making stays out of phase2_fast).
[[gnu::noinline]] void make_work(State& S) { S.order_work = std::make_shared<OrderWork>(); }

OrderWork& work_of(State& S) {
  if (!S.order_work) [[unlikely]] make_work(S);
  return *static_cast<OrderWork*>(S.order_work.get());
}

// Sums of this many terms or more are sorted on the run's threads.
constexpr size_t kSortThreadsMin = size_t{1} << 15;

// idx sorted stably by `less`, on S.threads threads when it is long:
// pieces sorted stably each, then merged pairwise; a merge takes the left
// piece's element first on a tie, so the result is the one stable order,
// whatever the number of threads. `less` must not throw.
template <class Less>
void stable_sort_on_threads(const State& S, std::vector<int>& idx, std::vector<int>& tmp,
                            Less less) {
  const size_t n = idx.size();
  const size_t grain = S.thread_pairs != 0 ? S.thread_pairs : kSortThreadsMin;
  if (S.threads < 2 || n < grain || n < 4) {
    std::stable_sort(idx.begin(), idx.end(), less);
    return;
  }
  size_t pieces = 1;
  while (pieces < static_cast<size_t>(S.threads) && pieces * 2 <= n / 2) pieces *= 2;
  auto bound = [&](size_t k) { return n * k / pieces; };
  run_threads(S.threads, static_cast<int>(pieces), [&](int, int k) {
    const size_t q = static_cast<size_t>(k);
    std::stable_sort(idx.begin() + static_cast<std::ptrdiff_t>(bound(q)),
                     idx.begin() + static_cast<std::ptrdiff_t>(bound(q + 1)), less);
  });
  tmp.resize(n);
  std::vector<int>* from = &idx;
  std::vector<int>* to = &tmp;
  for (size_t width = 1; width < pieces; width *= 2) {
    const int merges = static_cast<int>(pieces / (2 * width));
    run_threads(S.threads, merges, [&](int, int m) {
      const size_t q = static_cast<size_t>(m) * 2 * width;
      const auto lo = static_cast<std::ptrdiff_t>(bound(q));
      const auto mid = static_cast<std::ptrdiff_t>(bound(q + width));
      const auto hi = static_cast<std::ptrdiff_t>(bound(q + 2 * width));
      std::merge(from->begin() + lo, from->begin() + mid, from->begin() + mid,
                 from->begin() + hi, to->begin() + lo, less);
    });
    std::swap(from, to);
  }
  if (from != &idx) idx.swap(tmp);
}

// Phase 2 as one stable sort: the terms in canonical order, like terms
// combined into the first of them with the coefficients added in term
// order. The terms removed leave copies of the last term past the new end,
// as the insertion's shifting leaves them. False, with nothing changed,
// when a coefficient addition ends the run: the insertion then reports it
// in its own state. (The catch is here rather than in order() because
// only here is it known that the store is not yet written.)
bool phase2_fast(State& S, int ib, int& ie) {
  bool sorted = true;
  for (int i = ib; i < ie && sorted; ++i)
    sorted = !coef_zero_order(S.cf[i + 1]) && cmptrm(S, i, i + 1) > 0;
  if (sorted) return true;
  OrderWork& W = work_of(S);
  std::vector<int>& idx = W.idx;
  idx.clear();
  idx.push_back(ib);  // the first term stays whatever its coefficient
  for (int i = ib + 1; i <= ie; ++i)
    if (!coef_zero_order(S.cf[i])) idx.push_back(i);
  stable_sort_on_threads(S, idx, W.tmp, [&S](int a, int b) { return cmptrm(S, a, b) > 0; });
  // Groups of like terms: the first keeps its factors, the others' shares
  // are added to it in term order (a stable sort keeps that order).
  std::vector<Coef>& sums = W.sums;
  std::vector<int>& heads = W.heads;
  sums.clear();
  heads.clear();
  try {
    for (size_t k = 0; k < idx.size(); ++k) {
      if (k > 0 && cmptrm(S, heads.back(), idx[k]) == 0) {
        sums.back() = coef_add(S, sums.back(), S.cf[idx[k]]);
      } else {
        heads.push_back(idx[k]);
        sums.push_back(S.cf[idx[k]]);
      }
    }
  } catch (const Bombed&) {
    return false;
  }
  const Entry last = entry(S, ie);
  std::vector<int>& ends = W.ends;
  ends.resize(heads.size() * 2);
  for (size_t k = 0; k < heads.size(); ++k) {
    ends[2 * k] = S.itb[heads[k]];
    ends[2 * k + 1] = S.ite[heads[k]];
  }
  for (size_t k = 0; k < heads.size(); ++k)
    put(S, ib + static_cast<int>(k), {sums[k], ends[2 * k], ends[2 * k + 1]});
  const int end = ib + static_cast<int>(heads.size()) - 1;
  for (int q = end + 1; q <= ie; ++q) put(S, q, last);
  ie = end;
  return true;
}

}  // namespace

void order(State& S, int v) {
  const int ib = S.isb[v];
  int ie = S.ise[v];
  if (ib > ie || ib == 0) bomb(S, 3, tag::order1);

  const bool fast = S.fast_paths;
  if (!fast || !phase1_fast(S, ib, ie)) phase1_terms(S, ib, ie);
  if (ib < ie && (!fast || !phase2_fast(S, ib, ie))) phase2_insert(S, ib, ie);

  if (ie < ib) {
    S.cf[ib] = coef_zero();
    S.ite[ib] = S.itb[ib];
    S.ivar[S.itb[ib]] = 2;
    S.iexp[S.itb[ib]] = 0;
    ie = ib;
  }
  defsum(S, v, ib, ie);
}

}  // namespace zyp
