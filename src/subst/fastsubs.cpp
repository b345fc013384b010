// Fast build of subs: the product terms taken in the order the term-by-term
// build makes them, like terms found in a hash table keyed by the factor
// list, each coefficient summed in that order, the distinct terms sorted
// once by the canonical order. The store is written at commit only, as the
// term-by-term build leaves it (see SubsBuild in internal.h).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"
#include "subst/internal.h"

namespace zyp {

namespace {

// Whether term t's factors are in canonical form: variables strictly
// ascending with exponents not 0, or the lone constant factor e^0.
bool canonical_term(const State& S, int t) {
  const int b = S.itb[t], e = S.ite[t];
  if (b < 1 || e < b || e > S.NTOT) return false;
  if (b == e && S.iexp[b] == 0) return S.ivar[b] == 2;
  for (int k = b; k <= e; ++k) {
    if (S.iexp[k] == 0) return false;
    if (k > b && S.ivar[k] <= S.ivar[k - 1]) return false;
  }
  return true;
}

bool canonical_sum(const State& S, int v) {
  for (int t = S.isb[v]; t <= S.ise[v]; ++t)
    if (!canonical_term(S, t)) return false;
  return true;
}

// cmptrm on two factor lists.
int compare(const int* va, const int* ea, int na, const int* vb, const int* eb, int nb) {
  int p = 0, q = 0;
  for (;;) {
    const int vp = va[p], vq = vb[q];
    if (vp == vq) {
      if (ea[p] > eb[q]) return -1;
      if (ea[p] < eb[q]) return 1;
      ++p;
      ++q;
      if (p >= na) return q >= nb ? 0 : 1;
      if (q >= nb) return -1;
    } else if (vp < vq) {
      if (ea[p] > 0) return -1;
      if (ea[p] < 0) return 1;
      if (++p >= na) return 1;
    } else {
      if (eb[q] > 0) return 1;
      if (eb[q] < 0) return -1;
      if (++q >= nb) return -1;
    }
  }
}

uint64_t hash_of(const int* v, const int* e, int n) {
  uint64_t h = 0x9e3779b97f4a7c15ULL;
  for (int i = 0; i < n; ++i) {
    h ^= static_cast<uint64_t>(static_cast<uint32_t>(v[i])) << 32 |
         static_cast<uint32_t>(e[i]);
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 29;
  }
  return h;
}

}  // namespace

bool subs_fast_applies(const State& S, int a, int b, int s) {
  if (!canonical_sum(S, s) || !canonical_sum(S, a)) return false;
  // The message of a power not above 0 (the constant factor e^0 when b is
  // the truncation variable) of a many-term sum.
  if (S.np >= 2 && S.isb[a] != S.ise[a])
    for (int t = S.isb[s]; t <= S.ise[s]; ++t)
      for (int k = S.itb[t]; k <= S.ite[t]; ++k)
        if (S.ivar[k] == b && S.iexp[k] <= 0) return false;
  return true;
}

SubsBuild::SubsBuild(const State& S)
    : ptb_(S.nt + 1), base_(S.itetop), top_(S.itetop), peak_nt_(0), peak_ite_(0) {
  slot_.assign(256, 0);
  for (auto* v : {&pv_, &pe_, &ppv_, &ppe_}) v->resize(16);
}

int SubsBuild::find(uint64_t h, const int* v, const int* e, int n) const {
  const size_t mask = slot_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const int k = slot_[i];
    if (k == 0) return -static_cast<int>(i) - 1;
    const Term& t = terms_[static_cast<size_t>(k - 1)];
    if (t.hash != h || t.len != n) continue;
    const int* tv = &fv_[static_cast<size_t>(t.off)];
    const int* te = &fe_[static_cast<size_t>(t.off)];
    int m = 0;
    while (m < n && tv[m] == v[m] && te[m] == e[m]) ++m;
    if (m == n) return k - 1;
  }
}

void SubsBuild::grow() {
  slot_.assign(slot_.size() * 2, 0);
  const size_t mask = slot_.size() - 1;
  for (size_t k = 0; k < terms_.size(); ++k) {
    size_t i = terms_[k].hash & mask;
    while (slot_[i] != 0) i = (i + 1) & mask;
    slot_[i] = static_cast<int>(k) + 1;
  }
}

// The factors of the product as prodtm/prodts form them: the left slots
// without lskip merged by variable with the right ones, exponents of a
// variable in both added (expo16), zero exponents left out, the constant
// factor when nothing is left.
void SubsBuild::product(State& S, Coef c, bool scratch) {
  if (coef_zero_pack(c)) return;
  const int nt = ptb_ + static_cast<int>(terms_.size());
  if (nt > S.NTERM) throw Fallback{};
  const KProd& kp = S.kp;
  const int je = kp.rfb == 0 ? -1 : kp.rfe;
  const size_t most = static_cast<size_t>(std::max(kp.lfe - kp.lfb + 1, 0) +
                                          std::max(je - kp.rfb + 1, 0) + 1);
  if (pv_.size() < most) {
    pv_.resize(most);
    pe_.resize(most);
  }
  int* ov = pv_.data();
  int* oe = pe_.data();
  int n = 0;
  auto put = [&](int v, int e) {
    ov[n] = v;
    oe[n] = e;
    n += e != 0;
  };
  const int* lv = &S.ivar[0];
  const int* le = &S.iexp[0];
  const int* rv = scratch ? &S.ivart[0] : lv;
  const int* re = scratch ? &S.iexpt[0] : le;
  int i = kp.lfb, j = kp.rfb;
  for (;;) {
    if (i == kp.lskip) {
      ++i;
      continue;
    }
    if (i > kp.lfe) {
      for (; j <= je; ++j) put(rv[j], re[j]);
      break;
    }
    if (j > je) {
      for (; i <= kp.lfe; ++i)
        if (i != kp.lskip) put(lv[i], le[i]);
      break;
    }
    if (rv[j] > lv[i]) {
      put(lv[i], le[i]);
      ++i;
    } else if (lv[i] == rv[j]) {
      put(lv[i], expo16(S, static_cast<long long>(le[i]) + re[j]));
      ++i;
      ++j;
    } else {
      put(rv[j], re[j]);
      ++j;
    }
  }
  if (n == 0) {
    ov[0] = 2;
    oe[0] = 0;
    n = 1;
  }
  if (top_ + n > S.NTOT) throw Fallback{};
  peak_nt_ = std::max(peak_nt_, nt);
  peak_ite_ = std::max(peak_ite_, top_ + n);

  const uint64_t h = hash_of(ov, oe, n);
  const int at = find(h, ov, oe, n);
  if (at >= 0) {
    Term& t = terms_[static_cast<size_t>(at)];
    t.c = coef_add(S, t.c, c);
    // Kept as the term given up; the next product forms in the other pair.
    pending_ = true;
    pc_ = c;
    ptop_ = top_;
    pn_ = n;
    pv_.swap(ppv_);
    pe_.swap(ppe_);
    return;
  }
  slot_[static_cast<size_t>(-at - 1)] = static_cast<int>(terms_.size()) + 1;
  terms_.push_back(Term{c, static_cast<int>(fv_.size()), n, h});
  fv_.insert(fv_.end(), ov, ov + n);
  fe_.insert(fe_.end(), oe, oe + n);
  top_ += n;
  pending_ = false;
  if (terms_.size() * 2 > slot_.size()) grow();
}

// The term a merge gave up, one above the result, with its slots above the
// result's slots.
void SubsBuild::write_pending(State& S) const {
  if (!pending_) return;
  const int t = ptb_ + static_cast<int>(terms_.size());
  S.cf[t] = pc_;
  S.itb[t] = ptop_ + 1;
  const int n = pn_;
  for (int k = 0; k < n; ++k) {
    S.ivar[ptop_ + 1 + k] = ppv_[static_cast<size_t>(k)];
    S.iexp[ptop_ + 1 + k] = ppe_[static_cast<size_t>(k)];
  }
  S.ite[t] = ptop_ + n;
}

void SubsBuild::tops_as_built(State& S) {
  write_pending(S);
  pending_ = false;  // what comes above the tops now is the step's
  settops(S, ptb_ - 1 + static_cast<int>(terms_.size()), top_);
  S.maxnt = std::max(S.maxnt, peak_nt_);
  S.maxite = std::max(S.maxite, peak_ite_);
}

void SubsBuild::tops_back(State& S) { settops(S, ptb_ - 1, base_); }

void SubsBuild::commit(State& S) {
  const int n = static_cast<int>(terms_.size());
  // Slots in the order the terms were first met.
  for (size_t k = 0; k < fv_.size(); ++k) {
    S.ivar[base_ + 1 + static_cast<int>(k)] = fv_[k];
    S.iexp[base_ + 1 + static_cast<int>(k)] = fe_[k];
  }
  std::vector<int> order(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k;
  std::sort(order.begin(), order.end(), [&](int x, int y) {
    const Term& a = terms_[static_cast<size_t>(x)];
    const Term& b = terms_[static_cast<size_t>(y)];
    return compare(&fv_[static_cast<size_t>(a.off)], &fe_[static_cast<size_t>(a.off)], a.len,
                   &fv_[static_cast<size_t>(b.off)], &fe_[static_cast<size_t>(b.off)], b.len) > 0;
  });
  for (int r = 0; r < n; ++r) {
    const Term& t = terms_[static_cast<size_t>(order[static_cast<size_t>(r)])];
    S.cf[ptb_ + r] = t.c;
    S.itb[ptb_ + r] = base_ + 1 + t.off;
    S.ite[ptb_ + r] = base_ + t.off + t.len;
  }
  write_pending(S);
  settops(S, ptb_ - 1 + n, top_);
  S.maxnt = std::max(S.maxnt, peak_nt_);
  S.maxite = std::max(S.maxite, peak_ite_);
}

}  // namespace zyp
