// Fast path of mult. The term-by-term algorithm inserts every pair product
// into the product built so far; its result is fixed by three facts: the
// distinct products in canonical order, each coefficient summed in loop
// order (left term outer, right term inner), and the factor slots laid out
// in the order the distinct products first appear. This path computes
// exactly that. The exponents of each operand term are packed once into a
// mixed-radix key, so that the key of a pair product is the sum of two
// keys; the pairs are visited in chunks of equal leading exponents, in loop
// order within a chunk, and accumulated in a table indexed by the rest of
// the key; the distinct products are sorted once at the end. The counters
// the term-by-term algorithm leaves (maxnt, maxite) and the stale entry it
// leaves above the product are reproduced.
//
// When the path does not apply (operands not in canonical form, keys too
// wide, an exponent that could leave 16 bits), when the product would
// reach a capacity, or when a coefficient operation ends the run, it
// returns false with the store as it found it, and the caller runs the
// term-by-term algorithm, which then ends the run exactly as it always did.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "algebra/internal.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "store/store.h"

namespace zyp {

namespace {

constexpr uint64_t kDenseMax = uint64_t{1} << 14;  // dense table entries
constexpr uint64_t kBoxMax = uint64_t{1} << 62;    // key space
constexpr size_t kChunkPairsMax = size_t{1} << 18; // run pairs listed
constexpr uint64_t kNoKey = ~uint64_t{0};

// Canonical factor list: variables strictly ascending, exponents not 0, or
// the constant factor alone.
bool canonical(const State& S, int t) {
  const int kb = S.itb[t], ke = S.ite[t];
  if (kb < 1 || ke < kb || ke > S.NTOT) return false;
  if (kb == ke && S.ivar[kb] == 2 && S.iexp[kb] == 0) return true;
  int prev = 0;
  for (int k = kb; k <= ke; ++k) {
    const int v = S.ivar[k];
    if (v <= prev || v > S.NVAR || S.iexp[k] == 0) return false;
    prev = v;
  }
  return true;
}

// Per-field record in MultWork::fields: variable, exponent bounds of each
// operand (absent counts as 0) and the weight of its digit in the key.
enum { FVar, FLoA, FHiA, FLoB, FHiB, FWeight, FStride };

// Work memory of mult_fast (State::mult_work). Nothing in it outlives the
// call that fills it, except three tables that every call leaves empty:
// the field of each variable and the dense table all -1, the hash table
// all free. A call left by an exception (a report, the caller's bound on
// coefficients) leaves them as they were and `dirty` set; the next call
// empties them first, so that no cleaning runs while an exception unwinds.
struct MultWork {
  std::vector<int> field_of;      // per variable: its key field, or -1
  std::vector<int> dense;         // dense table: product by lower key part, or -1
  std::vector<uint64_t> hkey;     // hash table: lower key parts (kNoKey: free)
  std::vector<int> hval;          // hash table: their products
  bool dirty = false;

  std::vector<int64_t> fields;    // per key field: FStride values
  std::vector<uint64_t> key;      // operand keys: A's terms, then B's
  std::vector<int> peak;          // per right term: highest power of the
                                  // truncation variable up to it
  std::vector<int> cut;           // per left term: where its row stops
  std::vector<int> runs;          // run starts: A's, then B's
  std::vector<uint64_t> lower;    // lower parts of the operand keys
  std::vector<std::pair<uint64_t, uint64_t>> pairs;  // run pairs by chunk
  // distinct products: key, coefficient, numbers of their first and last pair
  std::vector<uint64_t> mkey, mfirst, mlast;
  std::vector<Coef> mcf;
  // new products of the row in progress (dense table)
  std::vector<Coef> pend_cf;
  std::vector<int> pend_j;
  std::vector<uint64_t> pend_last;
  std::vector<int> len;           // per product: its factor slots
  std::vector<int> by_first;      // products in creation order
  std::vector<uint64_t> prefix;   // prefix[r]: slots of the first r created
  std::vector<int> merged;        // products whose last pair merged
  std::vector<uint64_t> merged_at;  // the number of that pair
  std::vector<int> by_last;       // those, in the order of that pair
  std::vector<int> start;         // per product: its first slot
  std::vector<int> rank;          // products in canonical order
  std::vector<std::pair<uint64_t, uint64_t>> sort_a, sort_b;  // order_by's

  // Empties the three tables after a call left by an exception.
  void restore() {
    std::fill(field_of.begin(), field_of.end(), -1);
    std::fill(dense.begin(), dense.end(), -1);
    std::fill(hkey.begin(), hkey.end(), kNoKey);
    dirty = false;
  }
};

// The State's work memory, made on first use (out of line, so that the
// making stays out of mult_fast).
[[gnu::noinline]] MultWork& work_of(State& S) {
  if (!S.mult_work) S.mult_work = std::make_shared<MultWork>();
  return *static_cast<MultWork*>(S.mult_work.get());
}

// Number of factor slots of the product of left term i and right term j
// (the constant factor when every exponent cancels), written to slots
// from k + 1 on when `write`.
int merge_lists(State& S, int i, int j, int k, bool write) {
  int p = S.itb[i], q = S.itb[j];
  const int pe = S.ite[i], qe = S.ite[j];
  const int k0 = k;
  auto put = [&](int v, int e) {
    ++k;
    if (write) {
      S.ivar[k] = v;
      S.iexp[k] = e;
    }
  };
  while (p <= pe || q <= qe) {
    if (q > qe || (p <= pe && S.ivar[p] < S.ivar[q])) {
      if (S.iexp[p] != 0) put(S.ivar[p], S.iexp[p]);
      ++p;
    } else if (p > pe || S.ivar[q] < S.ivar[p]) {
      if (S.iexp[q] != 0) put(S.ivar[q], S.iexp[q]);
      ++q;
    } else {
      const int e = S.iexp[p] + S.iexp[q];
      if (e != 0) put(S.ivar[p], e);
      ++p;
      ++q;
    }
  }
  if (k == k0) put(2, 0);
  return k - k0;
}

// Indices 0..n-1 in ascending order of their keys, which are distinct:
// a radix sort, least significant digit first, over the bits in which the
// keys differ (small sets by comparison). a and b are work space.
void order_by(const std::vector<uint64_t>& key, size_t n, std::vector<int>& out,
              std::vector<std::pair<uint64_t, uint64_t>>& a,
              std::vector<std::pair<uint64_t, uint64_t>>& b) {
  out.resize(n);
  for (size_t m = 0; m < n; ++m) out[m] = static_cast<int>(m);
  if (n < 256) {
    std::sort(out.begin(), out.end(), [&](int x, int y) {
      return key[static_cast<size_t>(x)] < key[static_cast<size_t>(y)];
    });
    return;
  }
  uint64_t lo = key[0], hi = key[0];
  for (size_t m = 1; m < n; ++m) {
    lo = std::min(lo, key[m]);
    hi = std::max(hi, key[m]);
  }
  a.resize(n);
  b.resize(n);
  for (size_t m = 0; m < n; ++m) a[m] = {key[m] - lo, m};
  constexpr int kBits = 11;
  constexpr size_t kBuckets = size_t{1} << kBits;
  size_t count[kBuckets];
  const uint64_t span = hi - lo;
  for (int shift = 0; shift < 64 && (span >> shift) != 0; shift += kBits) {
    std::fill(count, count + kBuckets, size_t{0});
    for (const auto& e : a) ++count[(e.first >> shift) & (kBuckets - 1)];
    size_t sum = 0;
    for (size_t d = 0; d < kBuckets; ++d) {
      const size_t c = count[d];
      count[d] = sum;
      sum += c;
    }
    for (const auto& e : a) b[count[(e.first >> shift) & (kBuckets - 1)]++] = e;
    a.swap(b);
  }
  for (size_t m = 0; m < n; ++m) out[m] = static_cast<int>(a[m].second);
}

// New products of one row, waiting to be listed after it.
struct Pending {
  Coef* c;         // coefficients
  int* j;          // right term offsets (of the first pair)
  uint64_t* last;  // number of the last pair
  int n = 0;       // how many
};

// One row against the dense table: the left term (coefficient ca, lower
// key part la, pairs numbered from `row`) with right terms jb..jend-1.
// Products met before are added to in place; new ones get the numbers
// from `next` on and wait in `p` (a row meets a product again only when
// the right operand repeats a term). A plain function with its data in
// locals, so that the loop keeps them in registers.
[[gnu::noinline]] void dense_row(State& S, Coef ca, uint64_t la, uint64_t row,
                                 const Coef* cb, const uint64_t* lb, int* tab, Coef* mc,
                                 uint64_t* ml, int jb, int jend, int next, Pending& p) {
  int np = 0;
  for (int jo = jb; jo < jend; ++jo) {
    const Coef c = coef_mul_own(S, ca, cb[jo]);
    if (coef_zero_pack(c)) continue;
    const uint64_t l = la + lb[jo];
    const int m = tab[l];
    const uint64_t at = row + static_cast<uint64_t>(jo);
    if (static_cast<unsigned>(m) < static_cast<unsigned>(next)) {
      mc[m] = coef_add_own(S, mc[m], c);
      ml[m] = at;
    } else if (m >= 0) {
      p.c[m - next] = coef_add_own(S, p.c[m - next], c);
      p.last[m - next] = at;
    } else {
      tab[l] = next + np;
      p.c[np] = c;
      p.j[np] = jo;
      p.last[np] = at;
      p.n = ++np;
    }
  }
}

}  // namespace

bool mult_fast(State& S, int a1, int b1, int a2, int b2) {
  if (a1 < 1 || b1 < a1 || b1 > S.nt || a2 < 1 || b2 < a2 || b2 > S.nt)
    return false;
  const int n1 = b1 - a1 + 1, n2 = b2 - a2 + 1;
  MultWork& W = work_of(S);
  if (W.dirty) W.restore();
  // Set until the tables are empty again: an exception on the way leaves
  // it set.
  W.dirty = true;
  std::vector<int>& field_of = W.field_of;
  if (field_of.size() < static_cast<size_t>(S.NVAR) + 1)
    field_of.resize(static_cast<size_t>(S.NVAR) + 1, -1);
  std::vector<int64_t>& F = W.fields;
  int nf = 0;
  // Empties the field map, once the keys are made or the path gives up.
  auto clear_fields = [&]() {
    for (int f = 0; f < nf; ++f)
      field_of[static_cast<size_t>(F[static_cast<size_t>(f) * FStride + FVar])] = -1;
  };

  // Operands: canonical form and the exponent bounds of each variable.
  for (int side = 0; side < 2; ++side) {
    const int lo = side == 0 ? a1 : a2, hi = side == 0 ? b1 : b2;
    for (int t = lo; t <= hi; ++t) {
      if (!canonical(S, t)) {
        clear_fields();
        W.dirty = false;
        return false;
      }
      for (int k = S.itb[t]; k <= S.ite[t]; ++k) {
        const int v = S.ivar[k], e = S.iexp[k];
        int& f = field_of[static_cast<size_t>(v)];
        if (f < 0) {
          f = nf++;
          F.resize(static_cast<size_t>(nf) * FStride);
          int64_t* r = &F[static_cast<size_t>(f) * FStride];
          r[FVar] = v;
          r[FLoA] = r[FHiA] = r[FLoB] = r[FHiB] = 0;
        }
        int64_t* r = &F[static_cast<size_t>(f) * FStride];
        const int lo_i = side == 0 ? FLoA : FLoB;
        r[lo_i] = std::min<int64_t>(r[lo_i], e);
        r[lo_i + 1] = std::max<int64_t>(r[lo_i + 1], e);
      }
    }
  }

  // Digits from the highest variable (least significant) to the lowest.
  // A pair product's digit is the sum of its operands' digits and stays
  // within its radix, so keys add without carries; with no negative
  // exponent the key order is the canonical order.
  bool negative = false;
  {
    // Sort the field records by variable (few fields: insertion sort).
    for (int f = 1; f < nf; ++f) {
      for (int g = f; g > 0; --g) {
        int64_t* x = &F[static_cast<size_t>(g - 1) * FStride];
        int64_t* y = &F[static_cast<size_t>(g) * FStride];
        if (x[FVar] < y[FVar]) break;
        std::swap_ranges(x, x + FStride, y);
      }
    }
    for (int f = 0; f < nf; ++f)
      field_of[static_cast<size_t>(F[static_cast<size_t>(f) * FStride + FVar])] = f;
  }
  uint64_t weight = 1;
  bool fit = true;
  for (int f = nf - 1; f >= 0 && fit; --f) {
    int64_t* r = &F[static_cast<size_t>(f) * FStride];
    const int64_t lo = r[FLoA] + r[FLoB], hi = r[FHiA] + r[FHiB];
    if (lo < -32768 || hi > 32767) {  // expo16 may report
      fit = false;
      break;
    }
    if (r[FLoA] < 0 || r[FLoB] < 0) negative = true;
    const uint64_t radix = static_cast<uint64_t>(hi - lo) + 1;
    r[FWeight] = static_cast<int64_t>(weight);
    if (weight > kBoxMax / radix) fit = false;
    else weight *= radix;
  }
  if (!fit) {
    clear_fields();
    W.dirty = false;
    return false;
  }
  const uint64_t box = weight;
  uint64_t base[2] = {0, 0};  // key of the constant term in each operand
  for (int f = 0; f < nf; ++f) {
    const int64_t* r = &F[static_cast<size_t>(f) * FStride];
    base[0] += static_cast<uint64_t>(-r[FLoA]) * static_cast<uint64_t>(r[FWeight]);
    base[1] += static_cast<uint64_t>(-r[FLoB]) * static_cast<uint64_t>(r[FWeight]);
  }

  // Operand keys: A's terms, then B's.
  std::vector<uint64_t>& key = W.key;
  key.resize(static_cast<size_t>(n1 + n2));
  for (int side = 0; side < 2; ++side) {
    const int lo = side == 0 ? a1 : a2, hi = side == 0 ? b1 : b2;
    const size_t at = side == 0 ? 0 : static_cast<size_t>(n1);
    for (int t = lo; t <= hi; ++t) {
      // A digit is the exponent less the operand's lowest (absent: 0).
      uint64_t k = base[side];
      for (int s = S.itb[t]; s <= S.ite[t]; ++s) {
        const int64_t* r =
            &F[static_cast<size_t>(field_of[static_cast<size_t>(S.ivar[s])]) * FStride];
        k += static_cast<uint64_t>(S.iexp[s]) * static_cast<uint64_t>(r[FWeight]);
      }
      key[at + static_cast<size_t>(t - lo)] = k;
    }
  }
  clear_fields();

  // Row cuts: row i stops at the first right term that starts with the
  // truncation variable and whose power with row i's exceeds maxe.
  std::vector<int>& cut = W.cut;
  std::vector<int>& pmax = W.peak;
  cut.resize(static_cast<size_t>(n1));
  pmax.resize(static_cast<size_t>(n2));
  {
    int m = std::numeric_limits<int>::min();
    for (int j = a2; j <= b2; ++j) {
      const int k = S.itb[j];
      if (S.ivar[k] == 2) m = std::max(m, S.iexp[k]);
      pmax[static_cast<size_t>(j - a2)] = m;
    }
    for (int i = a1; i <= b1; ++i) {
      const int k = S.itb[i];
      int c = b2 + 1;
      if (S.ivar[k] == 2) {
        const long long thr = static_cast<long long>(S.maxe) - S.iexp[k];
        auto it = std::upper_bound(pmax.begin(), pmax.end(), thr,
                                   [](long long x, int y) { return x < y; });
        c = a2 + static_cast<int>(it - pmax.begin());
      }
      cut[static_cast<size_t>(i - a1)] = c;
    }
  }
  const int cut_last = cut[static_cast<size_t>(n1 - 1)];

  // Chunks: the key splits into an upper part (the leading digits) and a
  // lower part (the rest, below `low`). The right operand must hold each
  // upper part in one run; the left operand's runs are taken in order.
  int lead = 0;  // leading fields in the upper part
  uint64_t low = box;
  while (lead < nf && low > kDenseMax) {
    ++lead;
    low = static_cast<uint64_t>(F[static_cast<size_t>(lead - 1) * FStride + FWeight]);
  }
  std::vector<int>& runs = W.runs;
  int nra = 0, nrb = 0;
  for (;;) {
    runs.clear();
    bool ok = true;
    for (int side = 0; side < 2 && ok; ++side) {
      const size_t base = side == 0 ? 0 : static_cast<size_t>(n1);
      const int n = side == 0 ? n1 : n2;
      for (int t = 0; t < n; ++t) {
        const uint64_t u = key[base + static_cast<size_t>(t)] / low;
        if (t > 0) {
          const uint64_t up = key[base + static_cast<size_t>(t) - 1] / low;
          if (u == up) continue;
          if (side == 1 && u < up) {
            ok = false;
            break;
          }
        }
        runs.push_back(t);
      }
      if (side == 0) nra = static_cast<int>(runs.size());
    }
    nrb = static_cast<int>(runs.size()) - nra;
    // Runs so short that listing their pairs would cost about as much as
    // the products: fewer leading digits.
    const size_t rp = static_cast<size_t>(nra) * static_cast<size_t>(nrb);
    const size_t tp = static_cast<size_t>(n1) * static_cast<size_t>(n2);
    if (ok && rp <= kChunkPairsMax && (rp <= 64 || rp <= tp / 8)) break;
    if (lead == 0) {
      W.dirty = false;
      return false;
    }
    --lead;
    low = lead == 0 ? box
                    : static_cast<uint64_t>(F[static_cast<size_t>(lead - 1) * FStride + FWeight]);
  }
  const bool dense = low <= kDenseMax;
  std::vector<uint64_t>& lower = W.lower;
  lower.resize(static_cast<size_t>(n1 + n2));
  for (size_t t = 0; t < lower.size(); ++t) lower[t] = key[t] % low;

  // Run pairs grouped by their chunk (upper part of the product), left run
  // ascending within a chunk.
  std::vector<std::pair<uint64_t, uint64_t>>& pairs = W.pairs;
  pairs.clear();
  for (int p = 0; p < nra; ++p) {
    const uint64_t ua = key[static_cast<size_t>(runs[static_cast<size_t>(p)])] / low;
    for (int q = 0; q < nrb; ++q) {
      const uint64_t ub =
          key[static_cast<size_t>(n1 + runs[static_cast<size_t>(nra + q)])] / low;
      pairs.push_back({ua + ub, (static_cast<uint64_t>(p) << 32) | static_cast<uint64_t>(q)});
    }
  }
  std::sort(pairs.begin(), pairs.end());

  // Accumulation. Distinct products: key, coefficient, loop index of their
  // first and last pair.
  std::vector<uint64_t>& mkey = W.mkey;
  std::vector<uint64_t>& mfirst = W.mfirst;
  std::vector<uint64_t>& mlast = W.mlast;
  std::vector<Coef>& mcf = W.mcf;
  mkey.clear();
  mfirst.clear();
  mlast.clear();
  mcf.clear();
  std::vector<int>& table = W.dense;
  std::vector<uint64_t>& hkey = W.hkey;
  std::vector<int>& hval = W.hval;
  if (dense && table.size() < low) table.resize(low, -1);
  size_t chunk0 = 0;  // first product of the current chunk
  size_t hmask = 0;
  auto hslot = [&](uint64_t l) {
    return static_cast<size_t>((l * 0x9E3779B97F4A7C15ull) >> 24) & hmask;
  };
  auto rehash = [&](size_t cap) {
    hkey.assign(cap, kNoKey);
    hval.resize(cap);
    hmask = cap - 1;
    for (size_t m = chunk0; m < mkey.size(); ++m) {
      const uint64_t l = mkey[m] % low;
      size_t h = hslot(l);
      while (hkey[h] != kNoKey) h = (h + 1) & hmask;
      hkey[h] = l;
      hval[h] = static_cast<int>(m);
    }
  };
  // New products of the row in progress (dense table).
  W.pend_cf.resize(static_cast<size_t>(n2));
  W.pend_j.resize(static_cast<size_t>(n2));
  W.pend_last.resize(static_cast<size_t>(n2));
  Pending pend{W.pend_cf.data(), W.pend_j.data(), W.pend_last.data()};
  auto clear_chunk = [&]() {
    for (size_t m = chunk0; m < mkey.size(); ++m) {
      const uint64_t l = mkey[m] % low;
      if (dense) {
        table[static_cast<size_t>(l)] = -1;
      } else {
        size_t h = hslot(l);
        while (hkey[h] != l) h = (h + 1) & hmask;
        hkey[h] = kNoKey;  // the whole chunk goes, so no chain is broken
      }
    }
    chunk0 = mkey.size();
  };
  if (!dense) {
    if (hkey.empty()) {
      hkey.assign(1024, kNoKey);
      hval.assign(1024, -1);
    }
    hmask = hkey.size() - 1;
  }

  // One row of a run pair: right terms jb..jend-1 (offsets). The table is
  // dense (indexed by the lower part) or hashed. False as soon as there are
  // more distinct products than the term store has room for: the
  // term-by-term product reports that.
  const size_t room = static_cast<size_t>(std::max(S.NTERM - S.nt, 0));
  auto dense_row_of = [&](int io, int jb, int jend) {
    const uint64_t row = static_cast<uint64_t>(io) * static_cast<uint64_t>(n2);
    dense_row(S, S.cf[a1 + io], lower[static_cast<size_t>(io)], row, &S.cf[a2],
              lower.data() + n1, table.data(), mcf.data(), mlast.data(), jb, jend,
              static_cast<int>(mkey.size()), pend);
    const uint64_t ka = key[static_cast<size_t>(io)];
    for (int x = 0; x < pend.n; ++x) {
      const int jo = pend.j[x];
      mkey.push_back(ka + key[static_cast<size_t>(n1 + jo)]);
      mcf.push_back(pend.c[x]);
      mfirst.push_back(row + static_cast<uint64_t>(jo));
      mlast.push_back(pend.last[x]);
    }
    pend.n = 0;
    return mkey.size() <= room;
  };
  // One row against the hash table (keys too wide for a dense one).
  auto hashed_row_of = [&](int io, int jb, int jend) {
    const Coef ca = S.cf[a1 + io];
    const uint64_t ka = key[static_cast<size_t>(io)];
    const uint64_t la = lower[static_cast<size_t>(io)];
    const uint64_t row = static_cast<uint64_t>(io) * static_cast<uint64_t>(n2);
    const Coef* cb = &S.cf[a2];
    const uint64_t* lb = lower.data() + n1;
    Coef* mc = mcf.data();
    uint64_t* ml = mlast.data();
    for (int jo = jb; jo < jend; ++jo) {
      const Coef c = coef_mul_own(S, ca, cb[jo]);
      if (coef_zero_pack(c)) continue;
      const uint64_t l = la + lb[jo];
      int m;
      size_t h = hslot(l);
      while (hkey[h] != kNoKey && hkey[h] != l) h = (h + 1) & hmask;
      if (hkey[h] == kNoKey) {
        m = -1;
        hkey[h] = l;
        hval[h] = static_cast<int>(mkey.size());
      } else {
        m = hval[h];
      }
      const uint64_t at = row + static_cast<uint64_t>(jo);
      if (m < 0) {
        mkey.push_back(ka + key[static_cast<size_t>(n1 + jo)]);
        mcf.push_back(c);
        mfirst.push_back(at);
        mlast.push_back(at);
        mc = mcf.data();
        ml = mlast.data();
        if (mkey.size() > room) return false;
        if (2 * (mkey.size() - chunk0) > hmask) rehash(2 * (hmask + 1));
      } else {
        mc[m] = coef_add_own(S, mc[m], c);
        ml[m] = at;
      }
    }
    return true;
  };

  // Set the products of each chunk apart from the next (the tables are
  // emptied as each chunk ends) and, when the products outgrow the store,
  // give up.
  try {
    size_t x = 0;
    while (x < pairs.size()) {
      const uint64_t U = pairs[x].first;
      for (; x < pairs.size() && pairs[x].first == U; ++x) {
        const int p = static_cast<int>(pairs[x].second >> 32);
        const int q = static_cast<int>(pairs[x].second & 0xffffffffu);
        const int ib = runs[static_cast<size_t>(p)];
        const int ie = p + 1 < nra ? runs[static_cast<size_t>(p) + 1] : n1;
        const int jb = runs[static_cast<size_t>(nra + q)];
        const int je = q + 1 < nrb ? runs[static_cast<size_t>(nra + q) + 1] : n2;
        for (int io = ib; io < ie; ++io) {
          const int jend = std::min(je, cut[static_cast<size_t>(io)] - a2);
          if (jend <= jb) continue;
          const bool fits = dense ? dense_row_of(io, jb, jend) : hashed_row_of(io, jb, jend);
          if (!fits) {
            clear_chunk();
            W.dirty = false;
            return false;
          }
        }
      }
      clear_chunk();
    }
  } catch (const Bombed&) {
    // Nothing of the store was written: the term-by-term algorithm runs
    // instead and raises the report in its own state. The tables stay as
    // they are (W.dirty) until the next call. The catch is here rather
    // than in mult because only here is it known that the store is not
    // yet written: a report raised after the commit began must not lead
    // to the term-by-term algorithm.
    return false;
  }
  W.dirty = false;

  const size_t D = mkey.size();
  const int ptb = S.nt + 1, s0 = S.itetop;

  // Creation order and slot counts; the peaks of nt and itetop.
  std::vector<int>& len = W.len;
  std::vector<int>& byfirst = W.by_first;
  len.resize(D);
  for (size_t m = 0; m < D; ++m) {
    const int i = a1 + static_cast<int>(mfirst[m] / static_cast<uint64_t>(n2));
    const int j = a2 + static_cast<int>(mfirst[m] % static_cast<uint64_t>(n2));
    len[m] = merge_lists(S, i, j, 0, false);
  }
  order_by(mfirst, D, byfirst, W.sort_a, W.sort_b);
  // prefix[r]: slots of the first r products created.
  std::vector<uint64_t>& prefix = W.prefix;
  prefix.resize(D + 1);
  prefix[0] = 0;
  for (size_t r = 0; r < D; ++r)
    prefix[r + 1] = prefix[r] + static_cast<uint64_t>(len[static_cast<size_t>(byfirst[r])]);
  uint64_t peak_slots = prefix[D];
  size_t last = 0;  // product of the last pair of all
  {
    // A merging pair writes its slots above everything created before it.
    // The products whose last pair merged, in the order of those pairs,
    // walked beside the products in creation order.
    std::vector<int>& merged = W.merged;
    std::vector<uint64_t>& at = W.merged_at;
    merged.clear();
    at.clear();
    for (size_t m = 0; m < D; ++m) {
      if (mlast[m] > mlast[last]) last = m;
      if (mlast[m] == mfirst[m]) continue;
      merged.push_back(static_cast<int>(m));
      at.push_back(mlast[m]);
    }
    std::vector<int>& by_last = W.by_last;
    order_by(at, at.size(), by_last, W.sort_a, W.sort_b);
    size_t r = 0;  // products created before the pair
    for (const int x : by_last) {
      const uint64_t g = at[static_cast<size_t>(x)];
      while (r < D && mfirst[static_cast<size_t>(byfirst[r])] < g) ++r;
      const size_t m = static_cast<size_t>(merged[static_cast<size_t>(x)]);
      peak_slots = std::max(peak_slots, prefix[r] + static_cast<uint64_t>(len[m]));
    }
  }
  const bool ends_merged = D > 0 && mlast[last] != mfirst[last];
  const long long peak_nt = static_cast<long long>(ptb) - 1 + static_cast<long long>(D) +
                            (ends_merged ? 1 : 0);
  if (peak_nt > S.NTERM ||
      static_cast<long long>(s0) + static_cast<long long>(peak_slots) > S.NTOT)
    return false;

  // Commit: slots in creation order, entries in canonical order.
  std::vector<int>& start = W.start;
  start.resize(D);
  for (size_t r = 0; r < D; ++r) {
    const size_t m = static_cast<size_t>(byfirst[r]);
    start[m] = s0 + static_cast<int>(prefix[r]) + 1;
    const int i = a1 + static_cast<int>(mfirst[m] / static_cast<uint64_t>(n2));
    const int j = a2 + static_cast<int>(mfirst[m] % static_cast<uint64_t>(n2));
    merge_lists(S, i, j, start[m] - 1, true);
  }
  // Entries first in creation order (so that the term order can be read
  // off the store), then put in canonical order.
  std::vector<int>& rank = W.rank;
  if (negative) {
    for (size_t m = 0; m < D; ++m) {
      const int t = ptb + static_cast<int>(m);
      S.itb[t] = start[m];
      S.ite[t] = start[m] + len[m] - 1;
    }
    rank.resize(D);
    for (size_t m = 0; m < D; ++m) rank[m] = static_cast<int>(m);
    std::sort(rank.begin(), rank.end(), [&](int x, int y) {
      return cmptrm(S, ptb + x, ptb + y) > 0;
    });
  } else {
    order_by(mkey, D, rank, W.sort_a, W.sort_b);
  }
  for (size_t r = 0; r < D; ++r) {
    const size_t m = static_cast<size_t>(rank[r]);
    const int t = ptb + static_cast<int>(r);
    S.cf[t] = mcf[m];
    S.itb[t] = start[m];
    S.ite[t] = start[m] + len[m] - 1;
  }
  const int top = s0 + static_cast<int>(prefix[D]);
  if (ends_merged) {
    // The last pair was merged: its term stays written above the product.
    const int i = a1 + static_cast<int>(mlast[last] / static_cast<uint64_t>(n2));
    const int j = a2 + static_cast<int>(mlast[last] % static_cast<uint64_t>(n2));
    const int t = ptb + static_cast<int>(D);
    S.cf[t] = coef_mul(S, S.cf[i], S.cf[j]);
    S.itb[t] = top + 1;
    S.ite[t] = top + merge_lists(S, i, j, top, true);
  }

  // Counters and the product record as the term-by-term loops leave them.
  if (D > 0) {
    S.nt = ptb - 1 + static_cast<int>(D);
    S.itetop = top;
    S.maxnt = std::max(S.maxnt, static_cast<int>(peak_nt));
    S.maxite = std::max(S.maxite, s0 + static_cast<int>(peak_slots));
  }
  KProd& kp = S.kp;
  kp.ptb = ptb;
  kp.lskip = 0;
  kp.lfb = S.itb[b1];
  kp.lfe = S.ite[b1];
  const int jl = std::min(cut_last, b2);  // where the last row stopped
  kp.rfb = S.itb[jl];
  kp.rfe = S.ite[jl];
  return true;
}

}  // namespace zyp
