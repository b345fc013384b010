// Taylor expansion about zero to the order ntay: the sum of a variable
// replaced by its expansion in the given variables, one after the other;
// the starred form holds the explicit occurrences of each expansion
// variable fixed and expands only the declared dependence.
//
// The term-by-term loop adds each term's expansion to the accumulated
// result with addsum, which copies the whole result every time: quadratic.
// The fast path (see "skipping ahead" below) runs every term's own steps
// against a one-term stand-in for the result, keeps the result in a table,
// and lays the store out as the loop would have left it just before a late
// term; the loop then runs on from there, so that the stale entries above
// the tops and every counter come out as the loop leaves them.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "algebra/algebra.h"
#include "calculus/calculus.h"
#include "calculus/internal.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "input/input.h"
#include "store/store.h"
#include "subst/subst.h"

namespace zyp {

void renam(State& S, int p, int q, int s) {
  if (S.isb[s] == 0) return;
  for (int t = S.isb[s]; t <= S.ise[s]; ++t)
    for (int k = S.itb[t]; k <= S.ite[t]; ++k)
      if (S.ivar[k] == p) S.ivar[k] = q;
}

namespace {

// Whether some factor of the sum of s names variable p.
bool holds_var(const State& S, int s, int p) {
  if (S.isb[s] == 0) return false;
  for (int t = S.isb[s]; t <= S.ise[s]; ++t)
    for (int k = S.itb[t]; k <= S.ite[t]; ++k)
      if (S.ivar[k] == p) return true;
  return false;
}

// Whether some factor of the sum of s is a variable that owns a sum.
bool holds_sum_var(const State& S, int s) {
  for (int t = S.isb[s]; t <= S.ise[s]; ++t)
    for (int k = S.itb[t]; k <= S.ite[t]; ++k)
      if (S.isb[S.ivar[k]] != 0) return true;
  return false;
}

// Whether every term of the sum of s has its factors in ascending order.
bool factors_ascend(const State& S, int s) {
  if (S.isb[s] == 0) return true;
  for (int t = S.isb[s]; t <= S.ise[s]; ++t)
    for (int k = S.itb[t] + 1; k <= S.ite[t]; ++k)
      if (S.ivar[k] <= S.ivar[k - 1]) return false;
  return true;
}

// The expansion of a0 in x up to order ntay; a0 keeps the result.
// `multiplied` is set when a product or a substitution may have set S.kp.
void expand_in(State& S, int x, bool fixed, int xfree, bool& multiplied) {
  const int a0 = S.tay0, a1 = S.tay1, a2 = S.tay2;
  if (fixed) renam(S, x, xfree, a0);
  cpysum(S, a0, a1);
  subn(S, coef_zero(), x, a0);
  Coef f = coef_one();
  for (int k = 1; k <= S.ntay; ++k) {
    deriv(S, a1, x, a2);
    if (!multiplied) multiplied = holds_sum_var(S, a2);
    subsal(S, a2);
    if (coef_is_zero(S.cf[S.isb[a2]])) break;  // higher derivatives vanish
    cpysum(S, a2, a1);
    subn(S, coef_zero(), x, a2);
    f = coef_mul(S, f, coef_int(k), tag::taylor7);
    // a2 := x^k / k! times the derivative at zero
    const int slot = S.itetop + 1;
    newtrm(S);
    const int tk = S.nt;
    S.cf[tk] = coef_recip(S, f);
    S.itb[tk] = slot;
    settop(S, slot);
    S.ivar[slot] = x;
    S.iexp[slot] = k;
    const int first = S.nt + 1;
    multiplied = true;
    mult(S, tk, tk, S.isb[a2], S.ise[a2]);
    defsum(S, a2, first, S.nt);
    pack(S);
    addsum(S, a2, a0, coef_one(), a0);
  }
  if (fixed) renam(S, xfree, x, a0);
}

// Term n of sv as a0, expanded in x[0..m-1] in turn; false when copyt
// skipped it (above maxe).
bool expand_term(State& S, int sv, int n, const int* xs, int m, bool fixed, int xfree,
                 bool& multiplied) {
  const int t = S.isb[sv] + n;
  const int first = S.nt + 1;
  copyt(S, t, t, coef_one());
  if (S.nt < first) return false;
  defsum(S, S.tay0, S.nt, S.nt);
  for (int k = 0; k < m; ++k) expand_in(S, xs[k], fixed, xfree, multiplied);
  return true;
}

// ---- skipping ahead. After the first term the four work sums (variable 1
// holding the result so far, a0, a1, a2) are the last sums of the store,
// and each later term's own steps (copyt, the expansions, their packs) do
// not depend on the result so far: only its size moves their indices up.
// So every term's steps run with a one-term stand-in for the result (the
// stand-in's registry moves are the ones addsum makes), and the result is
// kept apart, merged exactly as addsum merges it. Each term's highest tops
// are those of the stand-in run plus the result's size, and its addsum's
// are known from the merge. The store is then laid out as the loop leaves
// it before a term i*, and the loop runs on from i*: i* is no later than
// the last term reaching the highest term top of the rest of the command
// (so that every term entry the loop writes above the tops is written
// again) and than the last term forming a product (S.kp). Where anything
// could differ (a report, a capacity, a result out of canonical form, a
// value for zypbig's pool) the store is put back as the first term left
// it and the loop runs on from the second term.

// Factor lists of the result's terms: variable, exponent, ...
using Factors = std::vector<int>;

// A factor list held elsewhere (in a pool of lists).
struct Key {
  const int* p;
  size_t n;
};

// cmptrm on factor lists: +1 when a comes first.
int cmp_factors(Key a, Key b) {
  size_t p = 0, q = 0;
  const size_t pe = a.n - 2, qe = b.n - 2;
  for (;;) {
    const int vp = a.p[p], vq = b.p[q];
    if (vp == vq) {
      if (a.p[p + 1] > b.p[q + 1]) return -1;
      if (a.p[p + 1] < b.p[q + 1]) return 1;
      p += 2;
      q += 2;
      if (p > pe) return q > qe ? 0 : 1;
      if (q > qe) return -1;
    } else if (vp < vq) {
      if (a.p[p + 1] > 0) return -1;
      if (a.p[p + 1] < 0) return 1;
      p += 2;
      if (p > pe) return 1;
    } else {
      if (b.p[q + 1] > 0) return 1;
      if (b.p[q + 1] < 0) return -1;
      q += 2;
      if (q > qe) return -1;
    }
  }
}

Key key_of(const Factors& f) { return {f.data(), f.size()}; }

// The factors of term t when they are in the form pack leaves and order
// keeps total: variables ascending, exponents positive (or the lone
// constant factor), the truncation variable within maxe.
bool packed_factors(const State& S, int t, Factors& f) {
  f.clear();
  const int b = S.itb[t], e = S.ite[t];
  if (e < b) return false;
  if (e == b && S.ivar[b] == 2 && S.iexp[b] == 0) {
    f = {2, 0};
    return true;
  }
  for (int k = b; k <= e; ++k) {
    if (S.iexp[k] <= 0 || (k > b && S.ivar[k] <= S.ivar[k - 1])) return false;
    if (S.ivar[k] == 2 && S.iexp[k] > S.maxe) return false;
    f.push_back(S.ivar[k]);
    f.push_back(S.iexp[k]);
  }
  return true;
}

// The result so far, without its zero terms; empty, the store holds the
// zero term. Every factor list met is kept once (an entry, live while the
// result has a term with it), found through an open-addressed table; the
// terms are put in order once, when laid out.
struct Result {
  struct Entry {
    size_t off;  // of its factor list in pool
    uint32_t n;
    bool live;
    Coef c;
  };
  std::vector<int> pool;
  std::vector<Entry> entries;
  std::vector<int> table;  // entry numbers, -1: free
  size_t live = 0;
  long long slots = 0;
  struct Undo {
    int id;
    bool had;
    Coef old;
  };
  std::vector<Undo> undo;

  bool empty() const { return live == 0; }
  long long stored_terms() const { return live == 0 ? 1 : static_cast<long long>(live); }
  long long stored_slots() const { return live == 0 ? 1 : slots; }
  Key key(const Entry& e) const { return {pool.data() + e.off, e.n}; }

  static size_t hash(Key k) {
    uint64_t h = 0x9e3779b97f4a7c15u;
    for (size_t i = 0; i < k.n; ++i) h = (h ^ static_cast<uint32_t>(k.p[i])) * 0xff51afd7ed558ccdu;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  bool same(const Entry& e, Key k) const {
    return e.n == k.n && std::equal(k.p, k.p + k.n, pool.data() + e.off);
  }
  // The entry of k, or -1.
  int find(Key k) const {
    if (table.empty()) return -1;
    const size_t mask = table.size() - 1;
    for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
      const int id = table[i];
      if (id < 0) return -1;
      if (same(entries[static_cast<size_t>(id)], k)) return id;
    }
  }
  void place(int id) {
    const size_t mask = table.size() - 1;
    size_t i = hash(key(entries[static_cast<size_t>(id)])) & mask;
    while (table[i] >= 0) i = (i + 1) & mask;
    table[i] = id;
  }
  int find_or_add(Key k) {
    const int id = find(k);
    if (id >= 0) return id;
    if (2 * (entries.size() + 1) > table.size()) {
      table.assign(std::max<size_t>(64, 2 * table.size()), -1);
      for (size_t e = 0; e < entries.size(); ++e) place(static_cast<int>(e));
    }
    entries.push_back({pool.size(), static_cast<uint32_t>(k.n), false, Coef{}});
    pool.insert(pool.end(), k.p, k.p + k.n);
    const int nid = static_cast<int>(entries.size() - 1);
    place(nid);
    return nid;
  }
  // The coefficient of k, when the result has a term with it.
  const Coef* coef(Key k) const {
    const int id = find(k);
    return id >= 0 && entries[static_cast<size_t>(id)].live ? &entries[static_cast<size_t>(id)].c
                                                            : nullptr;
  }
  void put(int id, bool on, Coef c) {
    Entry& e = entries[static_cast<size_t>(id)];
    if (on != e.live) {
      live += on ? 1 : static_cast<size_t>(-1);
      slots += (on ? 1 : -1) * static_cast<long long>(e.n / 2);
      e.live = on;
    }
    if (on) e.c = c;
  }
  void set(Key k, Coef c) {
    const int id = find_or_add(k);
    const Entry& e = entries[static_cast<size_t>(id)];
    undo.push_back({id, e.live, e.c});
    put(id, !coef_zero_pack(c), c);
  }
  // Back to the state when undo held `mark` entries.
  void back_to(size_t mark) {
    while (undo.size() > mark) {
      const Undo& u = undo.back();
      put(u.id, u.had, u.old);
      undo.pop_back();
    }
  }
  // The live entries in term order.
  std::vector<const Entry*> in_order() const {
    std::vector<const Entry*> v;
    v.reserve(live);
    for (const Entry& e : entries)
      if (e.live) v.push_back(&e);
    std::sort(v.begin(), v.end(),
              [&](const Entry* a, const Entry* b) { return cmp_factors(key(*a), key(*b)) > 0; });
    return v;
  }
};

// The four work sums and what the loop may leave in State beside them.
struct Snap {
  std::vector<Coef> cf;
  std::vector<int> itb, ite, ivar, iexp;
  int var[4]{}, isb[4]{}, ise[4]{};
  KProd kp;
  int itw = 0;
  size_t out = 0;
};

struct Work {
  int t0, f0;  // first term and slot of the work sums
  int p0;      // order position of the first of them
};

void take(const State& S, const Work& w, Snap& s) {
  s.cf.resize(static_cast<size_t>(std::max(S.nt + 1 - w.t0, 0)));
  for (size_t i = 0; i < s.cf.size(); ++i) s.cf[i] = S.cf[static_cast<size_t>(w.t0) + i];
  s.itb.assign(S.itb.data() + w.t0, S.itb.data() + S.nt + 1);
  s.ite.assign(S.ite.data() + w.t0, S.ite.data() + S.nt + 1);
  s.ivar.assign(S.ivar.data() + w.f0, S.ivar.data() + S.itetop + 1);
  s.iexp.assign(S.iexp.data() + w.f0, S.iexp.data() + S.itetop + 1);
  for (int j = 0; j < 4; ++j) {
    const int v = S.iosi[w.p0 + j];
    s.var[j] = v;
    s.isb[j] = S.isb[v];
    s.ise[j] = S.ise[v];
  }
  s.kp = S.kp;
  s.itw = S.itw;
  s.out = S.out.size();
}

// Lays the work sums of s out from t0, f0 in their order; variable 1 gets
// `r` in place of its own sum when r is given. Leaves the store packed.
void lay(State& S, const Work& w, const Snap& s, const Result* r) {
  int T = w.t0 - 1, F = w.f0 - 1;
  for (int j = 0; j < 4; ++j) {
    const int v = s.var[j];
    S.iosi[w.p0 + j] = v;
    S.ios[v] = w.p0 + j;
    S.isb[v] = T + 1;
    if (v == 1 && r != nullptr) {
      if (r->empty()) {
        ++T;
        ++F;
        S.cf[T] = coef_zero();
        S.itb[T] = S.ite[T] = F;
        S.ivar[F] = 2;
        S.iexp[F] = 0;
      }
      for (const Result::Entry* e : r->in_order()) {
        const Key k = r->key(*e);
        ++T;
        S.cf[T] = e->c;
        S.itb[T] = F + 1;
        for (size_t i = 0; i < k.n; i += 2) {
          ++F;
          S.ivar[F] = k.p[i];
          S.iexp[F] = k.p[i + 1];
        }
        S.ite[T] = F;
      }
    } else {
      for (int t = s.isb[j]; t <= s.ise[j]; ++t) {
        const size_t i = static_cast<size_t>(t - w.t0);
        ++T;
        S.cf[T] = s.cf[i];
        S.itb[T] = F + 1;
        for (int k = s.itb[i]; k <= s.ite[i]; ++k) {
          ++F;
          S.ivar[F] = s.ivar[static_cast<size_t>(k - w.f0)];
          S.iexp[F] = s.iexp[static_cast<size_t>(k - w.f0)];
        }
        S.ite[T] = F;
      }
    }
    S.ise[v] = T;
  }
  settops(S, T, F);
  S.minios = S.ns + 1;
  S.kp = s.kp;
  S.itw = s.itw;
  if (S.out.size() > s.out) S.out.resize(s.out);
}

// Where the loop is to go on after the first term (n = 1 when nothing was
// skipped), the store laid out as the loop leaves it there.
int skip_ahead(State& S, int sv, int nterms, const int* xs, int m, bool fixed, int xfree) {
  const int ns = S.ns;
  if (nterms < 2 || ns < 5) return 1;
  Work w{};
  w.p0 = ns - 3;
  int seen = 0;
  for (int j = 0; j < 4; ++j) {
    const int v = S.iosi[w.p0 + j];
    if (v == 1) seen |= 1;
    else if (v == S.tay0) seen |= 2;
    else if (v == S.tay1) seen |= 4;
    else if (v == S.tay2) seen |= 8;
  }
  if (seen != 15 || S.ios[sv] >= w.p0) return 1;
  const int pend = S.ise[S.iosi[w.p0 - 1]];
  w.t0 = pend + 1;
  w.f0 = S.ite[pend] + 1;
  if (S.isb[S.iosi[w.p0]] != w.t0 || S.nt != S.ise[S.iosi[ns]]) return 1;
  // Nothing may hold variable 1 as a factor: a substitution would see the
  // stand-in.
  for (int k = 1; k <= S.itetop; ++k)
    if (S.ivar[k] == 1) return 1;

  Result res;
  Factors f, last;
  for (int t = S.isb[1]; t <= S.ise[1]; ++t) {
    if (coef_zero_pack(S.cf[t])) {
      if (S.isb[1] == S.ise[1] && packed_factors(S, t, f) && f.size() == 2 && f[0] == 2) break;
      return 1;
    }
    if (!packed_factors(S, t, f)) return 1;
    if (!res.empty() && cmp_factors(key_of(last), key_of(f)) <= 0) return 1;
    res.set(key_of(f), S.cf[t]);
    last = f;
  }
  res.undo.clear();

  Snap first, prev, at_peak, at_mult;
  bool mult_is_peak = false;
  take(S, w, first);
  const int maxnt0 = S.maxnt, maxite0 = S.maxite;
  // The term entries above the tops that the stand-in run may write: those
  // up to the run's highest top hold what earlier commands left (a dump
  // shows them), those above it were never written. Put back as they were
  // when the store goes back to the first term's layout.
  struct Kept {
    Coef cf;
    int b, e;
  };
  const int nt_first = S.nt;
  std::vector<Kept> kept;
  for (int t = nt_first + 1; t <= maxnt0; ++t) kept.push_back({S.cf[t], S.itb[t], S.ite[t]});
  int written = S.nt;  // the highest term entry the stand-in run writes
  auto put_back_entries = [&] {
    // (a step that ends the run may have written the entry above its top)
    const int last = std::min(written + 4, static_cast<int>(S.cf.size()) - 1);
    for (int t = nt_first + 1; t <= last; ++t) {
      const bool old = t <= maxnt0;
      const Kept k = old ? kept[static_cast<size_t>(t - nt_first - 1)] : Kept{Coef{}, 0, 0};
      S.cf[t] = k.cf;
      S.itb[t] = k.b;
      S.ite[t] = k.e;
    }
  };
  OutputSink sink = std::move(S.sink);
  S.sink = nullptr;

  struct Term {
    long long nt, ite;  // highest tops of the loop in this term (0: none)
  };
  std::vector<Term> peaks(static_cast<size_t>(nterms), Term{0, 0});
  int i_peak = 0, i_mult = 0;
  long long best = -1;
  size_t undo_peak = 0, undo_mult = 0;
  bool ok = true;
  try {
    CoefWorker no_pool;
    {
      const Result none;  // the stand-in: the zero term
      lay(S, w, first, &none);
    }
    long long top_nt = maxnt0, top_ite = maxite0;
    // a0's terms: factor lists back to back in a0_pool
    struct A0 {
      size_t off, n;
      Coef c;
    };
    std::vector<A0> a0;
    std::vector<int> a0_pool;
    auto a0_key = [&](const A0& e) { return Key{a0_pool.data() + e.off, e.n}; };
    for (int n = 1; n < nterms && ok; ++n) {
      take(S, w, prev);
      const size_t undo_mark = res.undo.size();
      const long long dt = res.stored_terms() - 1, df = res.stored_slots() - 1;
      S.maxnt = S.nt;
      S.maxite = S.itetop;
      bool multiplied = false;
      const bool kept_term = expand_term(S, sv, n, xs, m, fixed, xfree, multiplied);
      written = std::max(written, S.maxnt);
      if (!kept_term) continue;
      const long long local_nt = S.maxnt + dt, local_ite = S.maxite + df;
      // a0 as addsum reads it
      a0.clear();
      a0_pool.clear();
      for (int t = S.isb[S.tay0]; t <= S.ise[S.tay0] && ok; ++t) {
        ok = packed_factors(S, t, f);
        if (ok && !a0.empty()) ok = cmp_factors(a0_key(a0.back()), key_of(f)) > 0;
        a0.push_back({a0_pool.size(), f.size(), S.cf[t]});
        a0_pool.insert(a0_pool.end(), f.begin(), f.end());
      }
      if (!ok) break;
      // addsum's copies: both sums less the like pairs, folded A + 1*B
      long long merged = 0, merged_slots = 0, a0_slots = 0;
      for (A0& e : a0) {
        const Key k = a0_key(e);
        a0_slots += static_cast<long long>(k.n / 2);
        Coef other;
        bool like = false;
        if (res.empty()) {
          like = k.n == 2 && k.p[0] == 2;
          other = coef_zero();
        } else if (const Coef* c = res.coef(k)) {
          like = true;
          other = *c;
        }
        if (like) {
          ++merged;
          merged_slots += static_cast<long long>(k.n / 2);
          e.c = coef_add(S, e.c, coef_mul(S, coef_one(), other));
        }
      }
      const long long copies = res.stored_terms() + static_cast<long long>(a0.size()) - merged;
      const long long copy_slots = res.stored_slots() + a0_slots - merged_slots;
      const long long add_nt = S.nt + dt + copies, add_ite = S.itetop + df + copy_slots;
      for (const A0& e : a0) res.set(a0_key(e), e.c);
      const Term p{std::max(local_nt, add_nt), std::max(local_ite, add_ite)};
      peaks[static_cast<size_t>(n)] = p;
      top_nt = std::max(top_nt, p.nt);
      top_ite = std::max(top_ite, p.ite);
      if (top_nt > S.NTERM || top_ite > S.NTOT || res.stored_terms() > S.NTERMT ||
          res.stored_slots() > S.NTOTT) {
        ok = false;
        break;
      }
      // The snapshots change hands without copies (prev is taken again
      // before the next term); when one term is both, at_peak serves both.
      const bool peak = p.nt >= best;
      if (multiplied) {
        i_mult = n;
        undo_mult = undo_mark;
      }
      if (peak) {
        best = p.nt;
        i_peak = n;
        undo_peak = undo_mark;
      }
      if (multiplied && peak) {
        std::swap(at_peak, prev);
        mult_is_peak = true;
      } else if (multiplied) {
        std::swap(at_mult, prev);
        mult_is_peak = false;
      } else if (peak) {
        if (mult_is_peak) std::swap(at_mult, at_peak);
        mult_is_peak = false;
        std::swap(at_peak, prev);
      }
      // the stand-in's addsum: the same registry moves
      zerotm(S);
      defsum(S, 1, S.nt, S.nt);
      written = std::max(written, std::max(S.nt, S.maxnt));
    }
  } catch (const Bombed&) {
    ok = false;
  } catch (const CoefNeedsPool&) {
    ok = false;
  } catch (const WorkLimit&) {
    ok = false;
  }
  S.sink = std::move(sink);
  written = std::max(written, std::max(S.nt, S.maxnt));
  if (ok && i_peak == 0) {
    // no later term was kept: the store stays as the first term left it
    res.back_to(0);
    put_back_entries();
    lay(S, w, first, &res);
    S.maxnt = maxnt0;
    S.maxite = maxite0;
    return nterms;
  }
  if (!ok) {
    res.back_to(0);
    put_back_entries();
    lay(S, w, first, &res);
    S.maxnt = maxnt0;
    S.maxite = maxite0;
    return 1;
  }
  const bool by_mult = i_mult != 0 && i_mult < i_peak;
  const int from = by_mult ? i_mult : i_peak;
  res.back_to(by_mult ? undo_mult : undo_peak);
  lay(S, w, by_mult ? (mult_is_peak ? at_peak : at_mult) : at_peak, &res);
  long long top_nt = maxnt0, top_ite = maxite0;
  for (int n = 1; n < from; ++n) {
    top_nt = std::max(top_nt, peaks[static_cast<size_t>(n)].nt);
    top_ite = std::max(top_ite, peaks[static_cast<size_t>(n)].ite);
  }
  S.maxnt = static_cast<int>(top_nt);
  S.maxite = static_cast<int>(top_ite);
  return from;
}
}  // namespace

void taylor_expand(State& S, int sv, const int* xs, int m, bool fixed) {
  zerotm(S);
  defsum(S, 1, S.nt, S.nt);

  if (S.tay0 == 0) {
    S.tay0 = varnum(S, "A?0");
    S.tay1 = varnum(S, "A?1");
    S.tay2 = varnum(S, "A?2");
  }
  const int a0 = S.tay0;

  // The starred form renames x to a number no variable uses yet.
  const int xfree = S.nv + 1;
  if (fixed && xfree > S.NVAR) bomb(S, 4, tag::NVAR);

  const int nterms = S.ise[sv] - S.isb[sv] + 1;
  for (int n = 0; n < nterms; ++n) {
    if (n == 1 && S.fast_paths) {
      n = skip_ahead(S, sv, nterms, xs, m, fixed, xfree);
      if (n >= nterms) break;
    }
    bool multiplied = false;
    if (expand_term(S, sv, n, xs, m, fixed, xfree, multiplied))
      addsum(S, a0, 1, coef_one(), 1);
  }

  setsum(S, sv);
  order(S, sv);
  delsum(S, a0);

  // The work sums a1 and a2 may still hold the nameless number of the last
  // expansion variable, which the next new name would take over, and a
  // copy of a0 taken while its factors stood renamed out of order: where
  // that happened, give the number back and restore the canonical order.
  // A work sum without either is left exactly as the expansion left it.
  if (fixed && m > 0) {
    const int x = xs[m - 1];
    for (int w : {S.tay1, S.tay2}) {
      const bool borrowed = holds_var(S, w, xfree);
      if (borrowed) renam(S, xfree, x, w);
      if (borrowed || !factors_ascend(S, w)) order(S, w);
    }
  }
}

}  // namespace zyp
