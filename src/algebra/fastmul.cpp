// Fast path of mult. The term-by-term algorithm inserts every pair product
// into the product built so far; its result is fixed by three facts: the
// distinct products in canonical order, each coefficient summed in loop
// order (left term outer, right term inner), and the factor slots laid out
// in the order the distinct products first appear. This path computes
// exactly that. The exponents of each operand term are packed once into a
// mixed-radix key, so that the key of a pair product is the sum of two
// keys; the pairs are visited in chunks of equal leading exponents, in loop
// order within a chunk, and accumulated in a table indexed by the rest of
// the key (dense chunks hand their products on in key order; hashed ones
// are sorted once at the end), on machine words when the coefficients are
// whole numbers whose sums cannot leave them (see WordSums). The counters
// the term-by-term algorithm leaves (maxnt, maxite) and the stale entry it
// leaves above the product are reproduced.
//
// It runs in phases: operand keys, row cuts, chunks, accumulation (a dense
// or a hashed table, row by row), slot layout and commit. Only the commit
// writes the store. When the path does not apply (operands not in
// canonical form, keys too wide, an exponent that could leave 16 bits),
// when the product would reach a capacity, or when a coefficient operation
// ends the run, it returns false before the commit, and the caller runs
// the term-by-term algorithm, which then ends the run exactly as it always
// did. On S.threads threads the chunks are accumulated in blocks and the
// later phases' loops and sorts run in pieces, with the same result bit for
// bit (see "threads" below).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <type_traits>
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

// ------------------------------------------------------------ phase results

// The operand ranges a1..b1 (left) and a2..b2 (right), n1 and n2 terms.
struct Operands {
  int a1, b1, a2, b2;
  int n1, n2;
};

// One key field: a variable, its exponent bounds in the left [0] and right
// [1] operand (absent counts as 0), and the weight of its digit.
struct Field {
  int var;
  int64_t lo[2], hi[2];
  uint64_t weight;
};

// Operand keys.
struct Keys {
  std::vector<Field> fields;  // by variable; the last is the lowest digit
  std::vector<uint64_t> key;  // per operand term: the left's, then the right's
  uint64_t box = 0;           // every product key is below it
  bool negative = false;      // an exponent below 0: key order is not
                              // the canonical order
  // per operand term, with no exponent below 0 and at most 64 fields: the
  // fields of its variables (the constant factor has none)
  std::vector<uint64_t> mask;
  bool masks = false;
};

// Row cuts.
struct Cuts {
  std::vector<int> peak;  // per right term: the highest power of the
                          // truncation variable it or an earlier one starts with
  std::vector<int> cut;   // per left term: the first right term its row leaves out
};

// Chunks: a key is split into an upper part (key / low) and a lower part
// (key % low); the pairs of a chunk have the same upper part.
struct Chunks {
  uint64_t low = 0;
  bool dense = false;     // the lower parts index a dense table
  int nra = 0, nrb = 0;   // runs of equal upper part in each operand
  std::vector<int> runs;  // run starts (term offsets): the left's, then the right's
  std::vector<uint64_t> lower;  // per operand term: the lower part of its key
  // run pairs: upper part of their products, left run << 32 | right run;
  // sorted, so grouped by chunk with the left run ascending
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
};

// Lists that resize without writing (a new element is left as it is for
// plain types, even those with default member values): their pages are
// first touched by the phase that fills them, on its threads, not by one
// thread clearing them first. Every element is written before it is read.
template <class T>
struct NoInit : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = NoInit<U>;
  };
  NoInit() = default;
  template <class U>
  NoInit(const NoInit<U>&) noexcept {}
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    if constexpr (sizeof...(A) == 0) {
      // Storage of a trivially copyable type holds such an object already.
      if constexpr (!(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>))
        ::new (static_cast<void*>(p)) U;
    } else {
      ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
  }
};
template <class T>
using Buf = std::vector<T, NoInit<T>>;

// The distinct products, numbered in the order the accumulation meets them.
// A pair is numbered row * n2 + column (term offsets).
struct Products {
  Buf<uint64_t> key;         // their keys (hashed chunks only)
  Buf<Coef> cf;              // the sums (coefficient arithmetic)
  Buf<__int128> wide;        // or the sums of word products (see Words)
  Buf<uint64_t> first, last;  // their first and last pair
  bool sorted = false;  // numbered in canonical order (dense chunks)
};

// Slot layout.
struct Layout {
  Buf<int> len;                    // per product: its factor slots
  uint64_t total = 0;              // the slots of all products
  bool ordered = false;            // by_first and prefix made (creation_order)
  Buf<int> by_first;               // the products in creation order
  Buf<uint64_t> prefix;            // prefix[r]: slots of the first r created
  std::vector<int> merged;         // the products whose last pair merged
  std::vector<uint64_t> merged_at; // the number of that pair
  Buf<int> by_last;                // positions in `merged`, in pair order
  uint64_t peak_slots = 0;         // highest factor top, less itetop
  long long peak_nt = 0;           // highest nt
  size_t last = 0;                 // the product of the last pair of all
  uint64_t last_pair = 0;          // that pair
  bool ends_merged = false;        // that pair merged into its product
};

// Commit's own: where each product goes.
struct Placement {
  Buf<int> start;  // per product: its first slot
  Buf<int> rank;   // the products in canonical order
};

// The tables of the keys and the accumulation, kept empty between calls:
// the field of each variable and the dense table all -1, the hash table
// all free. A call left by an exception (a report, the caller's bound on
// coefficients) leaves them as they were, with `dirty` set; the next call
// empties them first, so that no cleaning runs while an exception unwinds.
// A product of the chunk in progress in the dense table, at its lower
// part: its sum so far and its first and last pair (last kNoKey: free).
template <class Acc>
struct DenseSlot {
  Acc acc;
  uint64_t first, last;
};

struct Tables {
  std::vector<int> field_of;    // per variable: its field, or -1
  std::vector<DenseSlot<Coef>> dense_cf;       // dense table, by lower part
  std::vector<DenseSlot<__int128>> dense_wide; // the same for word sums
  std::vector<uint32_t> touched;  // lower parts met in the chunk, in order
  std::vector<uint64_t> hkey;   // hash table: lower parts (kNoKey: free)
  std::vector<int> hval;        // hash table: their products
  size_t hmask = 0;             // hash table: its slots less 1
  bool dirty = false;

  void restore() {
    std::fill(field_of.begin(), field_of.end(), -1);
    for (auto& d : dense_cf) d.last = kNoKey;
    for (auto& d : dense_wide) d.last = kNoKey;
    std::fill(hkey.begin(), hkey.end(), kNoKey);
    dirty = false;
  }
};

// Home slot of lower part l in a hash table of mask + 1 slots.
size_t hslot(uint64_t l, size_t mask) {
  return static_cast<size_t>((l * 0x9E3779B97F4A7C15ull) >> 24) & mask;
}

// The two ways of summing the pair products. Coefficient arithmetic takes
// any values, with their reports and zypbig's pool. When every operand
// coefficient is a nonzero whole number in one word and no sum can pass
// coef_word_sum_bits (see word_values), the sums are taken on machine
// words instead: each pair product one multiplication into two words,
// each sum one addition, converted once per distinct product at the
// commit. Addition being exact, the order of the additions cannot change
// such a sum, and none of the reports or pool entries the coefficient
// routines could make arises below that bound.
struct CoefSums {
  using In = Coef;
  using Acc = Coef;
  static Acc mul(State& S, In a, In b) { return coef_mul_own(S, a, b); }
  static Acc add(State& S, Acc x, Acc y) { return coef_add_own(S, x, y); }
  static bool zero(Acc c) { return coef_zero_pack(c); }
  static Buf<Acc>& of(Products& P) { return P.cf; }
  static std::vector<DenseSlot<Acc>>& of(Tables& T) { return T.dense_cf; }
};
// The same when no pair product can be zero (coef_products_nonzero).
struct NonzeroSums : CoefSums {
  static bool zero(Acc) { return false; }
};
struct WordSums {
  using In = int64_t;
  using Acc = __int128;
  static Acc mul(State&, In a, In b) { return Acc{a} * b; }
  static Acc add(State&, Acc x, Acc y) { return x + y; }
  static bool zero(Acc) { return false; }  // no operand value is 0
  static Buf<Acc>& of(Products& P) { return P.wide; }
  static std::vector<DenseSlot<Acc>>& of(Tables& T) { return T.dense_wide; }
};

// Work space of order_by.
struct SortSpace {
  std::vector<std::pair<uint64_t, uint64_t>> a, b;
  Buf<uint64_t> wa, wb;  // key and index in one word
  std::vector<size_t> count;  // per piece of a pass: the digits' counts
};

// The operand coefficients as words (see WordSums): the left's, then the
// right's; `on` when the sums are taken on words.
struct Words {
  std::vector<int64_t> v;
  bool on = false;
  bool nonzero = false;  // no pair product is zero (coefficient sums)
  // The operand coefficients: in the store, or unpacked into `copy` when
  // the store packs them (zypbig).
  const Coef* cf1 = nullptr;
  const Coef* cf2 = nullptr;
  std::vector<Coef> copy;
};

// A helper thread's own tables and row list.
struct Helper {
  Tables tables;
};

// Work memory of the threaded accumulation: the helpers' tables, the block
// bounds, the lists blocks take their products into (kept for the next
// block once a block's products are in place) and each block's account.
struct BlockDone {
  size_t products = 0, keys = 0;
  Products* lists = nullptr;  // nullptr until the block is done
};
struct ThreadWork {
  std::vector<Helper> helpers;
  std::vector<size_t> bounds;
  std::deque<Products> lists;
  std::vector<Products*> free_lists;
  std::vector<BlockDone> done;
};

// Work memory of mult_fast (State::mult_work): the phase results, each
// filled by its phase and read by the later ones within one call, and the
// tables. Kept so that a call does not allocate anew.
struct MultWork {
  Tables tables;
  Keys keys;
  Cuts cuts;
  Chunks chunks;
  Words words;
  Products products;
  Layout layout;
  Placement placement;
  SortSpace sort;
  ThreadWork threads;
};

// A work list larger than this is given back once its work is done: so
// that it does not come on top of the next phase's memory, nor stay beside
// the store through the compaction and the commands after the product. A
// product that needs it costs far more than taking the memory again.
constexpr size_t kKeepBytes = size_t{16} << 20;

// Such a list goes, its pages given back on the run's threads first
// (give_back_pages).
template <class V>
void shed_one(const State& S, V& v) {
  const size_t bytes = v.capacity() * sizeof(typename V::value_type);
  if (bytes <= kKeepBytes) return;
  give_back_pages(S, v.data(), bytes);
  V().swap(v);
}
template <class... V>
void shed(const State& S, V&... v) {
  (shed_one(S, v), ...);
}

// The lists sized by the products, after a product.
void trim_work(const State& S, MultWork& W) {
  Products& P = W.products;
  Layout& L = W.layout;
  Placement& pl = W.placement;
  SortSpace& sp = W.sort;
  shed(S, P.key, P.cf, P.wide, P.first, P.last, L.len, L.by_first, L.prefix, L.merged, L.merged_at,
       L.by_last, pl.start, pl.rank, sp.a, sp.b, sp.wa, sp.wb, W.words.copy);
}

// The State's work memory, made on first use (out of line, so that the
// making stays out of mult_fast).
[[gnu::noinline]] void make_work(State& S) { S.mult_work = std::make_shared<MultWork>(); }

MultWork& work_of(State& S) {
  if (!S.mult_work) [[unlikely]] make_work(S);
  return *static_cast<MultWork*>(S.mult_work.get());
}

// ------------------------------------------------------------ helpers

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

// The left and right term of pair number `at`.
int left_of(const Operands& op, uint64_t at) {
  return op.a1 + static_cast<int>(at / static_cast<uint64_t>(op.n2));
}
int right_of(const Operands& op, uint64_t at) {
  return op.a2 + static_cast<int>(at % static_cast<uint64_t>(op.n2));
}

// Loops of the phases after the accumulation run in pieces on the threads
// from this many steps on (each step writes only its own elements, so the
// pieces may run in any order).
constexpr size_t kLoopMin = size_t{1} << 16;

// The pieces for_pieces cuts n steps into: 1 (at once) on one thread or
// when n is small.
size_t piece_count(const State& S, size_t n) {
  const size_t grain = S.thread_pairs != 0 ? S.thread_pairs : kLoopMin;
  if (S.threads < 2 || n < grain || n < 2) return 1;
  return std::min<size_t>({static_cast<size_t>(S.threads) * 4, n / std::max<size_t>(grain / 4, 1), n});
}

// f(q, b, e) for the piece_count(S, n) pieces [b, e) that cover [0, n), q
// the piece's number: on S.threads threads when there is more than one,
// else at once. f must not throw.
template <class F>
void for_numbered_pieces(const State& S, size_t n, F&& f) {
  const size_t pieces = piece_count(S, n);
  if (pieces == 1) {
    f(size_t{0}, size_t{0}, n);
    return;
  }
  run_threads(S.threads, static_cast<int>(pieces), [&](int, int p) {
    const size_t q = static_cast<size_t>(p);
    f(q, n * q / pieces, n * (q + 1) / pieces);
  });
}

// f(b, e) for the same pieces.
template <class F>
void for_pieces(const State& S, size_t n, F&& f) {
  for_numbered_pieces(S, n, [&](size_t, size_t b, size_t e) { f(b, e); });
}

// Running sums of value(r) over [0, n) from `start`, in two passes over
// the same pieces (each piece's total, then its sums from the totals
// before it): write(r, before, after) with the sum up to r and through r.
template <class V, class W>
void running_sums(const State& S, size_t n, uint64_t start, V&& value, W&& write) {
  std::vector<uint64_t> from(piece_count(S, n) + 1, 0);
  for_numbered_pieces(S, n, [&](size_t q, size_t f, size_t e) {
    uint64_t s = 0;
    for (size_t r = f; r < e; ++r) s += value(r);
    from[q + 1] = s;
  });
  from[0] = start;
  for (size_t q = 1; q < from.size(); ++q) from[q] += from[q - 1];
  for_numbered_pieces(S, n, [&](size_t q, size_t f, size_t e) {
    uint64_t s = from[q];
    for (size_t r = f; r < e; ++r) {
      const uint64_t before = s;
      s += value(r);
      write(r, before, s);
    }
  });
}

// One least-significant-digit radix sort of a[0..n) by the bits `lo` and
// up of digit(x) (bits in which the values differ: span), b as the other
// buffer; each pass counts and places the pieces of the list on the
// threads. The result is left in a.
template <class V, class D>
void radix_passes(const State& S, V& a, V& b, size_t n, uint64_t span,
                  std::vector<size_t>& count, D&& digit_of) {
  constexpr int kBits = 11;
  constexpr size_t kBuckets = size_t{1} << kBits;
  // The pieces of each pass: the same split for counting and placing.
  const size_t grain = S.thread_pairs != 0 ? S.thread_pairs : kLoopMin;
  const size_t np = S.threads < 2 || n < grain ? 1 : static_cast<size_t>(S.threads);
  count.assign(np * kBuckets, 0);
  // As few passes as the span needs, the bits shared out evenly.
  int bits = 0;
  while (bits < 64 && (span >> bits) != 0) ++bits;
  const int passes = (bits + kBits - 1) / kBits;
  const int width = passes == 0 ? 0 : (bits + passes - 1) / passes;
  const uint64_t mask = (uint64_t{1} << width) - 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = pass * width;
    auto digit = [&](const typename V::value_type& x) {
      return static_cast<size_t>((digit_of(x) >> shift) & mask);
    };
    auto piece = [&](size_t p, auto&& g) {
      const size_t f = n * p / np, e = n * (p + 1) / np;
      g(&count[p * kBuckets], f, e);
    };
    auto each_piece = [&](auto&& g) {
      if (np == 1) {
        piece(0, g);
        return;
      }
      run_threads(S.threads, static_cast<int>(np),
                  [&](int, int p) { piece(static_cast<size_t>(p), g); });
    };
    each_piece([&](size_t* c, size_t f, size_t e) {
      std::fill(c, c + kBuckets, size_t{0});
      for (size_t m = f; m < e; ++m) ++c[digit(a[m])];
    });
    // Each piece's first place for each digit: the digit's places in piece
    // order, after the smaller digits'.
    size_t sum = 0;
    for (size_t d = 0; d <= mask; ++d) {
      for (size_t p = 0; p < np; ++p) {
        size_t& c = count[p * kBuckets + d];
        const size_t k = c;
        c = sum;
        sum += k;
      }
    }
    each_piece([&](size_t* c, size_t f, size_t e) {
      for (size_t m = f; m < e; ++m) b[c[digit(a[m])]++] = a[m];
    });
    a.swap(b);
  }
}

// Indices 0..n-1 in ascending order of their keys, which are distinct:
// a radix sort over the bits in which the keys differ (small sets by
// comparison). When those bits and an index fit one word, the words
// key << ib | index are sorted (half the memory of pairs). The keys being
// distinct, the order is the one order there is, on any number of threads.
template <class K>
void order_by(const State& S, const K& key, size_t n, Buf<int>& out, SortSpace& sp) {
  out.resize(n);
  if (n < 256) {
    for (size_t m = 0; m < n; ++m) out[m] = static_cast<int>(m);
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
  const uint64_t span = hi - lo;
  int ib = 0;  // bits of an index
  while ((n - 1) >> ib != 0) ++ib;
  int kb = 0;  // bits of a key less lo
  while (kb < 64 && (span >> kb) != 0) ++kb;
  if (kb + ib <= 64) {
    Buf<uint64_t>& a = sp.wa;
    Buf<uint64_t>& b = sp.wb;
    a.resize(n);
    b.resize(n);
    for_pieces(S, n, [&](size_t f, size_t e) {
      for (size_t m = f; m < e; ++m) a[m] = ((key[m] - lo) << ib) | m;
    });
    radix_passes(S, a, b, n, span, sp.count, [ib](uint64_t x) { return x >> ib; });
    const uint64_t imask = (uint64_t{1} << ib) - 1;
    for_pieces(S, n, [&](size_t f, size_t e) {
      for (size_t m = f; m < e; ++m) out[m] = static_cast<int>(a[m] & imask);
    });
    return;
  }
  std::vector<std::pair<uint64_t, uint64_t>>& a = sp.a;
  std::vector<std::pair<uint64_t, uint64_t>>& b = sp.b;
  a.resize(n);
  b.resize(n);
  for_pieces(S, n, [&](size_t f, size_t e) {
    for (size_t m = f; m < e; ++m) a[m] = {key[m] - lo, m};
  });
  radix_passes(S, a, b, n, span, sp.count,
               [](const std::pair<uint64_t, uint64_t>& x) { return x.first; });
  for_pieces(S, n, [&](size_t f, size_t e) {
    for (size_t m = f; m < e; ++m) out[m] = static_cast<int>(a[m].second);
  });
}

// ------------------------------------------------------------ operand keys

// Bounds, weights and keys for operand_keys, with field_of filled for the
// variables met.
bool make_keys(const State& S, const Operands& op, std::vector<int>& field_of, Keys& k) {
  std::vector<Field>& F = k.fields;
  // Canonical form and the exponent bounds of each variable.
  for (int side = 0; side < 2; ++side) {
    const int lo = side == 0 ? op.a1 : op.a2, hi = side == 0 ? op.b1 : op.b2;
    for (int t = lo; t <= hi; ++t) {
      if (!canonical(S, t)) return false;
      for (int s = S.itb[t]; s <= S.ite[t]; ++s) {
        const int v = S.ivar[s], e = S.iexp[s];
        int& f = field_of[static_cast<size_t>(v)];
        if (f < 0) {
          f = static_cast<int>(F.size());
          F.push_back({v, {0, 0}, {0, 0}, 0});
        }
        Field& r = F[static_cast<size_t>(f)];
        r.lo[side] = std::min<int64_t>(r.lo[side], e);
        r.hi[side] = std::max<int64_t>(r.hi[side], e);
      }
    }
  }
  const int nf = static_cast<int>(F.size());
  // Sort the fields by variable (few fields: insertion sort).
  for (int f = 1; f < nf; ++f) {
    for (int g = f; g > 0; --g) {
      if (F[static_cast<size_t>(g - 1)].var < F[static_cast<size_t>(g)].var) break;
      std::swap(F[static_cast<size_t>(g - 1)], F[static_cast<size_t>(g)]);
    }
  }
  for (int f = 0; f < nf; ++f) field_of[static_cast<size_t>(F[static_cast<size_t>(f)].var)] = f;

  // Digits from the highest variable (least significant) to the lowest.
  // A pair product's digit is the sum of its operands' digits and stays
  // within its radix, so keys add without carries; with no negative
  // exponent the key order is the canonical order.
  k.negative = false;
  uint64_t weight = 1;
  for (int f = nf - 1; f >= 0; --f) {
    Field& r = F[static_cast<size_t>(f)];
    const int64_t lo = r.lo[0] + r.lo[1], hi = r.hi[0] + r.hi[1];
    if (lo < -32768 || hi > 32767) return false;  // expo16 may report
    if (r.lo[0] < 0 || r.lo[1] < 0) k.negative = true;
    const uint64_t radix = static_cast<uint64_t>(hi - lo) + 1;
    r.weight = weight;
    if (weight > kBoxMax / radix) return false;
    weight *= radix;
  }
  k.box = weight;
  uint64_t base[2] = {0, 0};  // key of the constant term in each operand
  for (const Field& r : F) {
    base[0] += static_cast<uint64_t>(-r.lo[0]) * r.weight;
    base[1] += static_cast<uint64_t>(-r.lo[1]) * r.weight;
  }

  // Operand keys: the left's terms, then the right's. A digit is the
  // exponent less the operand's lowest (absent: 0).
  k.key.resize(static_cast<size_t>(op.n1 + op.n2));
  k.masks = !k.negative && nf <= 64;
  k.mask.resize(k.masks ? k.key.size() : 0);
  for (int side = 0; side < 2; ++side) {
    const int lo = side == 0 ? op.a1 : op.a2, hi = side == 0 ? op.b1 : op.b2;
    const size_t at = side == 0 ? 0 : static_cast<size_t>(op.n1);
    for (int t = lo; t <= hi; ++t) {
      uint64_t key = base[side], mask = 0;
      for (int s = S.itb[t]; s <= S.ite[t]; ++s) {
        const int f = field_of[static_cast<size_t>(S.ivar[s])];
        key += static_cast<uint64_t>(S.iexp[s]) * F[static_cast<size_t>(f)].weight;
        if (S.iexp[s] != 0) mask |= uint64_t{1} << (f & 63);
      }
      k.key[at + static_cast<size_t>(t - lo)] = key;
      if (k.masks) k.mask[at + static_cast<size_t>(t - lo)] = mask;
    }
  }
  return true;
}

// Takes the operands; leaves their key fields and keys in k, or false when
// the path does not apply (an operand term not in canonical form, an
// exponent sum that could leave 16 bits, keys wider than kBoxMax). Leaves
// field_of all -1 either way.
bool operand_keys(const State& S, const Operands& op, std::vector<int>& field_of, Keys& k) {
  if (field_of.size() < static_cast<size_t>(S.NVAR) + 1)
    field_of.resize(static_cast<size_t>(S.NVAR) + 1, -1);
  k.fields.clear();
  const bool ok = make_keys(S, op, field_of, k);
  for (const Field& r : k.fields) field_of[static_cast<size_t>(r.var)] = -1;
  return ok;
}

// ------------------------------------------------------------ row cuts

// Takes the operands; leaves in c.cut, for each left term, where its row
// stops: the first right term that starts with the truncation variable and
// whose power with the left term's exceeds maxe (b2 + 1: none).
void row_cuts(const State& S, const Operands& op, Cuts& c) {
  c.cut.resize(static_cast<size_t>(op.n1));
  c.peak.resize(static_cast<size_t>(op.n2));
  int m = std::numeric_limits<int>::min();
  for (int j = op.a2; j <= op.b2; ++j) {
    const int k = S.itb[j];
    if (S.ivar[k] == 2) m = std::max(m, S.iexp[k]);
    c.peak[static_cast<size_t>(j - op.a2)] = m;
  }
  for (int i = op.a1; i <= op.b1; ++i) {
    const int k = S.itb[i];
    int cut = op.b2 + 1;
    if (S.ivar[k] == 2) {
      const long long thr = static_cast<long long>(S.maxe) - S.iexp[k];
      auto it = std::upper_bound(c.peak.begin(), c.peak.end(), thr,
                                 [](long long x, int y) { return x < y; });
      cut = op.a2 + static_cast<int>(it - c.peak.begin());
    }
    c.cut[static_cast<size_t>(i - op.a1)] = cut;
  }
}

// ------------------------------------------------------------ chunks

// Takes the operand keys; leaves the split of the keys into upper and
// lower parts, the runs, the lower parts and the run pairs; false when no
// split gives runs long enough. The right operand must hold each upper
// part in one run; the left operand's runs are taken in order.
// Sorts the run pairs, made with the second part ascending: by a stable
// radix sort on the upper part (on the run's threads when there are many;
// equal upper parts keep that order), a short list by comparison. Either
// gives the one order of the pairs.
void sort_run_pairs(const State& S, Chunks& ch) {
  auto& pairs = ch.pairs;
  if (pairs.size() < 256) {
    std::sort(pairs.begin(), pairs.end());
    return;
  }
  uint64_t lo = pairs[0].first, hi = lo;
  for (const auto& x : pairs) {
    lo = std::min(lo, x.first);
    hi = std::max(hi, x.first);
  }
  std::vector<std::pair<uint64_t, uint64_t>> other(pairs.size());
  std::vector<size_t> count;
  radix_passes(S, pairs, other, pairs.size(), hi - lo, count,
               [lo](const std::pair<uint64_t, uint64_t>& x) { return x.first - lo; });
}

bool find_chunks(const State& S, const Operands& op, const Keys& k, Chunks& ch) {
  const int nf = static_cast<int>(k.fields.size());
  const int n1 = op.n1, n2 = op.n2;
  int lead = 0;  // leading fields in the upper part
  uint64_t low = k.box;
  while (lead < nf && low > kDenseMax) {
    ++lead;
    low = k.fields[static_cast<size_t>(lead - 1)].weight;
  }
  std::vector<int>& runs = ch.runs;
  int nra = 0, nrb = 0;
  for (;;) {
    runs.clear();
    bool ok = true;
    for (int side = 0; side < 2 && ok; ++side) {
      const size_t base = side == 0 ? 0 : static_cast<size_t>(n1);
      const int n = side == 0 ? n1 : n2;
      for (int t = 0; t < n; ++t) {
        const uint64_t u = k.key[base + static_cast<size_t>(t)] / low;
        if (t > 0) {
          const uint64_t up = k.key[base + static_cast<size_t>(t) - 1] / low;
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
    if (lead == 0) return false;
    --lead;
    low = lead == 0 ? k.box : k.fields[static_cast<size_t>(lead - 1)].weight;
  }
  ch.low = low;
  ch.dense = low <= kDenseMax;
  ch.nra = nra;
  ch.nrb = nrb;
  ch.lower.resize(static_cast<size_t>(n1 + n2));
  for (size_t t = 0; t < ch.lower.size(); ++t) ch.lower[t] = k.key[t] % low;

  // The upper part of each run, then the pairs left run by left run (rows
  // of nrb), in pieces.
  std::vector<uint64_t> up(static_cast<size_t>(nra + nrb));
  for (size_t r = 0; r < up.size(); ++r)
    up[r] = k.key[static_cast<size_t>(runs[r] + (r < static_cast<size_t>(nra) ? 0 : n1))] / low;
  const size_t row = static_cast<size_t>(nrb);
  ch.pairs.resize(static_cast<size_t>(nra) * row);
  for_pieces(S, ch.pairs.size(), [&](size_t f, size_t e) {
    size_t p = f / row, q = f % row;
    for (size_t x = f; x < e; ++x) {
      ch.pairs[x] = {up[p] + up[static_cast<size_t>(nra) + q], (uint64_t{p} << 32) | uint64_t{q}};
      if (++q == row) {
        q = 0;
        ++p;
      }
    }
  });
  sort_run_pairs(S, ch);
  return true;
}

// ------------------------------------------------------------ word values

// Bits of |v|: the least b with |v| < 2^b.
int magnitude_bits(int64_t v) {
  const uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return m == 0 ? 0 : 64 - __builtin_clzll(m);
}

// Points w.cf1 and w.cf2 at the operand coefficients.
template <class T>
void operand_coefs(T& cf, const Operands& op, Words& w) {
  if constexpr (std::is_same_v<T, Table<Coef>>) {
    w.cf1 = &cf[static_cast<size_t>(op.a1)];
    w.cf2 = &cf[static_cast<size_t>(op.a2)];
  } else {
    w.copy.resize(static_cast<size_t>(op.n1 + op.n2));
    for (int t = op.a1; t <= op.b1; ++t) w.copy[static_cast<size_t>(t - op.a1)] = cf[t];
    for (int t = op.a2; t <= op.b2; ++t) w.copy[static_cast<size_t>(op.n1 + t - op.a2)] = cf[t];
    w.cf1 = w.copy.data();
    w.cf2 = w.copy.data() + op.n1;
  }
}

// Takes the operands; leaves their coefficients in w (operand_coefs), as
// words, and w.on set when the sums may be taken on words: every
// coefficient a nonzero whole number in one word, and every sum below
// 2^coef_word_sum_bits. A sum of one distinct product has at most one pair
// from each left term (the operands are canonical, so their keys are
// distinct), so it is a sum of at most min(n1, n2) products below
// 2^(bits1 + bits2).
void word_values(State& S, const Operands& op, Words& w) {
  w.on = false;
  operand_coefs(S.cf, op, w);
  w.nonzero = coef_products_nonzero(w.cf1, op.n1, w.cf2, op.n2);
  const int limit = coef_word_sum_bits();
  if (limit == 0) return;
  w.v.resize(static_cast<size_t>(op.n1 + op.n2));
  int bits[2] = {0, 0};
  for (int side = 0; side < 2; ++side) {
    const int lo = side == 0 ? op.a1 : op.a2, hi = side == 0 ? op.b1 : op.b2;
    int64_t* out = w.v.data() + (side == 0 ? 0 : op.n1);
    for (int t = lo; t <= hi; ++t) {
      int64_t v;
      if (!coef_word((side == 0 ? w.cf1 : w.cf2)[t - lo], v) || v == 0) return;
      out[t - lo] = v;
      bits[side] = std::max(bits[side], magnitude_bits(v));
    }
  }
  const int count = magnitude_bits(std::min(op.n1, op.n2));
  w.on = bits[0] + bits[1] + count <= limit;
}

// ------------------------------------------------------------ accumulation

// The left term of a row: its coefficient, key, lower part and the number
// of its first pair.
template <class In>
struct Row {
  In cf;
  uint64_t key, lower, at0;
};
// The right operand by term offset: coefficients, keys, lower parts.
template <class In>
struct Right {
  const In* cf;
  const uint64_t* key;
  const uint64_t* lower;
};

// One row against the dense table: the left term (coefficient ca, lower
// part la, pairs numbered from `row`) with right terms jb..jend-1 (their
// coefficients cb, lower parts lb). Each pair product is added at its
// lower part; a part met for the first time in the chunk is listed in
// `touched` from `nt` on. Returns the new length of that list. A plain
// function with its data in locals, so that the loop keeps them in
// registers.
template <class O>
[[gnu::noinline]] int dense_row(State& S, typename O::In ca, uint64_t la, uint64_t row,
                                const typename O::In* cb, const uint64_t* lb,
                                DenseSlot<typename O::Acc>* tab, uint32_t* touched, int nt,
                                int jb, int jend) {
  for (int jo = jb; jo < jend; ++jo) {
    const typename O::Acc c = O::mul(S, ca, cb[jo]);
    if (O::zero(c)) continue;
    const uint64_t l = la + lb[jo];
    DenseSlot<typename O::Acc>& d = tab[l];
    const uint64_t at = row + static_cast<uint64_t>(jo);
    if (d.last == kNoKey) {
      d.acc = c;
      d.first = at;
      touched[nt++] = static_cast<uint32_t>(l);
    } else {
      d.acc = O::add(S, d.acc, c);
    }
    d.last = at;
  }
  return nt;
}

// The products of a finished dense chunk, appended to P in
// the order of their lower parts, so that P stays in canonical order; the
// table is free again. The parts met are walked in a sorted list, or the
// table is walked whole when they fill much of it.
template <class O>
void emit_dense(Tables& T, int nt, uint64_t low, Products& P) {
  std::vector<DenseSlot<typename O::Acc>>& tab = O::of(T);
  Buf<typename O::Acc>& pc = O::of(P);
  auto put = [&](uint64_t l) {
    DenseSlot<typename O::Acc>& d = tab[static_cast<size_t>(l)];
    pc.push_back(d.acc);
    P.first.push_back(d.first);
    P.last.push_back(d.last);
    d.last = kNoKey;
  };
  if (static_cast<uint64_t>(nt) * 16 >= low) {
    for (uint64_t l = 0; l < low; ++l)
      if (tab[static_cast<size_t>(l)].last != kNoKey) put(l);
  } else {
    std::sort(T.touched.begin(), T.touched.begin() + nt);
    for (int y = 0; y < nt; ++y) put(T.touched[static_cast<size_t>(y)]);
  }
}

// Puts the products from chunk0 on into the hash table of capacity cap.
void rehash(Tables& T, const Products& P, size_t chunk0, uint64_t low, size_t cap) {
  T.hkey.assign(cap, kNoKey);
  T.hval.resize(cap);
  T.hmask = cap - 1;
  for (size_t m = chunk0; m < P.first.size(); ++m) {
    const uint64_t l = P.key[m] % low;
    size_t h = hslot(l, T.hmask);
    while (T.hkey[h] != kNoKey) h = (h + 1) & T.hmask;
    T.hkey[h] = l;
    T.hval[h] = static_cast<int>(m);
  }
}

// One row against the hash table (keys too wide for a dense one), the
// products of the chunk numbered from chunk0. New products are listed as
// they are met; false as soon as there are more than `room`. (Left to be
// inlined into accumulate: rows are often short, and measured, a call per
// row cost more than the loop gained from locals of its own.)
template <class O>
bool hashed_row(State& S, const Row<typename O::In>& r, const Right<typename O::In>& R, int jb,
                int jend, Tables& T, Products& P, size_t chunk0, uint64_t low, size_t room) {
  const typename O::In ca = r.cf;
  const uint64_t ka = r.key, la = r.lower, row = r.at0;
  const typename O::In* cb = R.cf;
  const uint64_t* lb = R.lower;
  Buf<typename O::Acc>& pc = O::of(P);
  typename O::Acc* mc = pc.data();
  uint64_t* ml = P.last.data();
  for (int jo = jb; jo < jend; ++jo) {
    const typename O::Acc c = O::mul(S, ca, cb[jo]);
    if (O::zero(c)) continue;
    const uint64_t l = la + lb[jo];
    size_t h = hslot(l, T.hmask);
    while (T.hkey[h] != kNoKey && T.hkey[h] != l) h = (h + 1) & T.hmask;
    const uint64_t at = row + static_cast<uint64_t>(jo);
    if (T.hkey[h] == kNoKey) {
      T.hkey[h] = l;
      T.hval[h] = static_cast<int>(P.first.size());
      P.key.push_back(ka + R.key[jo]);
      pc.push_back(c);
      P.first.push_back(at);
      P.last.push_back(at);
      mc = pc.data();
      ml = P.last.data();
      if (P.first.size() > room) return false;
      if (2 * (P.first.size() - chunk0) > T.hmask) rehash(T, P, chunk0, low, 2 * (T.hmask + 1));
    } else {
      const int m = T.hval[h];
      mc[m] = O::add(S, mc[m], c);
      ml[m] = at;
    }
  }
  return true;
}

// Empties the table entries of the products from chunk0 on (the whole
// chunk goes, so no chain of the hash table is broken).
void clear_chunk(Tables& T, uint64_t low, const Products& P, size_t chunk0) {
  for (size_t m = chunk0; m < P.first.size(); ++m) {
    const uint64_t l = P.key[m] % low;
    size_t h = hslot(l, T.hmask);
    while (T.hkey[h] != l) h = (h + 1) & T.hmask;
    T.hkey[h] = kNoKey;
  }
}

// Frees the dense table's parts listed in the chunk given up.
template <class O>
void drop_dense(Tables& T, int nt) {
  for (int y = 0; y < nt; ++y) O::of(T)[T.touched[static_cast<size_t>(y)]].last = kNoKey;
}

// Readies the tables for the kind of table the chunks use.
template <class O>
void prepare_tables(Tables& T, const Chunks& ch) {
  if (ch.dense && O::of(T).size() < ch.low) {
    O::of(T).resize(ch.low, DenseSlot<typename O::Acc>{{}, 0, kNoKey});
    T.touched.resize(ch.low);
  }
  if (!ch.dense) {
    if (T.hkey.empty()) {
      T.hkey.assign(1024, kNoKey);
      T.hval.assign(1024, -1);
    }
    T.hmask = T.hkey.size() - 1;
  }
}

// The run pairs from..to-1 (whole chunks): their distinct products
// appended to P, numbered in the order they are met, with their
// coefficients summed in loop order; false as soon as P holds more than
// `room`. The tables are empty again when it returns; a coefficient
// operation that raises leaves them as they are.
template <class O>
bool accumulate_pairs(State& S, const Operands& op, const Keys& k, const Cuts& c,
                      const Chunks& ch, const typename O::In* cf1, const typename O::In* cf2,
                      Tables& T, Products& P, size_t from, size_t to, size_t room) {
  const int n1 = op.n1, n2 = op.n2;
  const Right<typename O::In> R{cf2, k.key.data() + n1, ch.lower.data() + n1};
  P.sorted = ch.dense;

  size_t chunk0 = P.first.size();  // first product of the current chunk
  size_t x = from;
  while (x < to) {
    const uint64_t U = ch.pairs[x].first;
    int nt = 0;  // dense: lower parts met in the chunk
    for (; x < to && ch.pairs[x].first == U; ++x) {
      const int p = static_cast<int>(ch.pairs[x].second >> 32);
      const int q = static_cast<int>(ch.pairs[x].second & 0xffffffffu);
      const int ib = ch.runs[static_cast<size_t>(p)];
      const int ie = p + 1 < ch.nra ? ch.runs[static_cast<size_t>(p) + 1] : n1;
      const int jb = ch.runs[static_cast<size_t>(ch.nra + q)];
      const int je = q + 1 < ch.nrb ? ch.runs[static_cast<size_t>(ch.nra + q) + 1] : n2;
      for (int io = ib; io < ie; ++io) {
        const int jend = std::min(je, c.cut[static_cast<size_t>(io)] - op.a2);
        if (jend <= jb) continue;
        const Row<typename O::In> r{cf1[io], k.key[static_cast<size_t>(io)],
                                    ch.lower[static_cast<size_t>(io)],
                                    static_cast<uint64_t>(io) * static_cast<uint64_t>(n2)};
        bool fits;
        if (ch.dense) {
          nt = dense_row<O>(S, r.cf, r.lower, r.at0, R.cf, R.lower, O::of(T).data(),
                            T.touched.data(), nt, jb, jend);
          fits = P.first.size() + static_cast<size_t>(nt) <= room;
          if (!fits) drop_dense<O>(T, nt);
        } else {
          fits = hashed_row<O>(S, r, R, jb, jend, T, P, chunk0, ch.low, room);
          if (!fits) clear_chunk(T, ch.low, P, chunk0);
        }
        if (!fits) return false;
      }
    }
    if (ch.dense) {
      emit_dense<O>(T, nt, ch.low, P);
    } else {
      clear_chunk(T, ch.low, P, chunk0);
      chunk0 = P.first.size();
    }
  }
  return true;
}

void clear_products(Products& P) {
  P.key.clear();
  P.cf.clear();
  P.wide.clear();
  P.first.clear();
  P.last.clear();
}

// Takes the operands, their keys, the row cuts and the chunks; leaves the
// distinct products in P with their coefficients summed in loop order, or
// false as soon as there are more of them than the term store has room
// for (the term-by-term product reports that). The tables are empty again
// when it returns; a coefficient operation that raises leaves them as
// they are.
// Calls f(sums, left values, right values) with the sums the operands
// take (see WordSums).
template <class F>
bool with_sums(const Operands& op, const Words& w, F&& f) {
  if (w.on) return f(WordSums{}, w.v.data(), w.v.data() + op.n1);
  if (w.nonzero) return f(NonzeroSums{}, w.cf1, w.cf2);
  return f(CoefSums{}, w.cf1, w.cf2);
}

// The term store's room for a product's terms, and the most products the
// accumulation may hold before it gives up: one past the room, or every
// pair. Lists laid out for that many never move (pages not written cost
// nothing).
size_t product_room(const State& S) { return static_cast<size_t>(std::max(S.NTERM - S.nt, 0)); }
size_t most_products(const Operands& op, size_t room) {
  return std::min<size_t>(room + 1, static_cast<size_t>(op.n1) * static_cast<size_t>(op.n2));
}

bool accumulate(State& S, const Operands& op, const Keys& k, const Cuts& c,
                const Chunks& ch, const Words& w, Tables& T, Products& P) {
  clear_products(P);
  const size_t room = product_room(S);
  return with_sums(op, w, [&](auto sums, const auto* cf1, const auto* cf2) {
    prepare_tables<decltype(sums)>(T, ch);
    const size_t most = most_products(op, room);
    if (!ch.dense) P.key.reserve(most);
    decltype(sums)::of(P).reserve(most);
    P.first.reserve(most);
    P.last.reserve(most);
    return accumulate_pairs<decltype(sums)>(S, op, k, c, ch, cf1, cf2, T, P, 0,
                                            ch.pairs.size(), room);
  });
}

// ------------------------------------------------------------ threads

// The chunks are independent: each one's products are met, and their
// coefficients summed, in the same order whichever thread takes it. So
// blocks of whole chunks go to the threads, each into products of its
// own, and the blocks' products laid end to end in chunk order are the
// products of accumulate, numbered alike, bit for bit. Only when every
// block succeeds are they taken; a block that raises (a report, a value
// for zypbig's pool, memory) leaves the decision to accumulate on the
// run's own thread, which meets it at the same place as always.

// Products below this many pair products are made on one thread, and a
// larger one takes a thread for each this many: starting and joining
// threads costs as much as some 10^5 pair products on a busy machine.
constexpr uint64_t kThreadPairsMin = uint64_t{1} << 17;
// Blocks per thread, so that uneven chunks even out.
constexpr int kBlocksPerThread = 8;

// Splits the run pairs at chunk starts into at most `parts` blocks of
// about equal pair products (by the runs' lengths); leaves the block
// bounds (from 0 to pairs.size()) and returns the pair products counted.
uint64_t make_blocks(const Operands& op, const Chunks& ch, int parts,
                     std::vector<size_t>& bounds) {
  auto run_len = [&](int r, int nr, int base, int n) {
    const int b = ch.runs[static_cast<size_t>(base + r)];
    const int e = r + 1 < nr ? ch.runs[static_cast<size_t>(base + r) + 1] : n;
    return static_cast<uint64_t>(e - b);
  };
  auto work = [&](size_t x) {
    const int p = static_cast<int>(ch.pairs[x].second >> 32);
    const int q = static_cast<int>(ch.pairs[x].second & 0xffffffffu);
    return run_len(p, ch.nra, 0, op.n1) * run_len(q, ch.nrb, ch.nra, op.n2);
  };
  uint64_t total = 0;
  for (size_t x = 0; x < ch.pairs.size(); ++x) total += work(x);
  bounds.assign(1, 0);
  const uint64_t target = total / static_cast<uint64_t>(std::max(parts, 1)) + 1;
  uint64_t acc = 0;
  for (size_t x = 0; x < ch.pairs.size(); ++x) {
    if (x > 0 && ch.pairs[x].first != ch.pairs[x - 1].first && acc >= target) {
      bounds.push_back(x);
      acc = 0;
    }
    acc += work(x);
  }
  bounds.push_back(ch.pairs.size());
  return total;
}

// The products of accumulate made on S.threads threads; false when they
// are not taken (a product too small for threads, or a block that could
// not finish), and accumulate then runs on the run's own thread. A block
// that ends early leaves everything to it, so that every report, and with
// zypbig every value of the pool, comes exactly as on one thread.
//
// P is laid out for every product there can be, as accumulate lays it
// (pages not written cost nothing). A block takes its products into lists
// of its own; once every block before it is done, its place in P is
// known, and whichever thread learns it copies the block there and gives
// the lists to the next block. So P's pages and a few blocks' lists are
// all the accumulation touches, on any number of threads.
bool accumulate_threaded(State& S, const Operands& op, const Keys& k, const Cuts& c,
                         const Chunks& ch, const Words& w, ThreadWork& TW, Products& P) {
  if (S.threads < 2) return false;
  const uint64_t pairs = make_blocks(op, ch, S.threads * kBlocksPerThread, TW.bounds);
  const int nb = static_cast<int>(TW.bounds.size()) - 1;
  const uint64_t grain = S.thread_pairs != 0 ? S.thread_pairs : kThreadPairsMin;
  if (pairs < grain || nb < 2) return false;
  const int nth = static_cast<int>(std::min<uint64_t>(
      static_cast<uint64_t>(std::min(S.threads, nb)), pairs / grain + 1));
  if (TW.helpers.size() < static_cast<size_t>(nth)) TW.helpers.resize(static_cast<size_t>(nth));
  const size_t room = product_room(S);
  // P's lists at n products (and keys).
  auto lay_out = [&](size_t n, size_t keys) {
    P.key.resize(keys);
    if (w.on) P.wide.resize(n);
    else P.cf.resize(n);
    P.first.resize(n);
    P.last.resize(n);
  };
  const size_t most = most_products(op, room);
  clear_products(P);
  P.sorted = ch.dense;
  lay_out(most, ch.dense ? 0 : most);
  TW.done.assign(static_cast<size_t>(nb), BlockDone{});
  std::mutex mu;  // guards the lists given out and the blocks placed
  size_t placed = 0, at = 0, key_at = 0;  // the blocks placed, their products and keys
  std::atomic<bool> failed{false};
  auto take_lists = [&]() -> Products* {
    const std::lock_guard<std::mutex> lock(mu);
    if (!TW.free_lists.empty()) {
      Products* q = TW.free_lists.back();
      TW.free_lists.pop_back();
      return q;
    }
    return &TW.lists.emplace_back();
  };
  // Block b's lists into P at its place.
  auto place = [&](size_t b, size_t to, size_t key_to) {
    Products& Q = *TW.done[b].lists;
    const auto o = static_cast<ptrdiff_t>(to);
    std::copy(Q.key.begin(), Q.key.end(), P.key.begin() + static_cast<ptrdiff_t>(key_to));
    if (w.on) std::copy(Q.wide.begin(), Q.wide.end(), P.wide.begin() + o);
    else std::copy(Q.cf.begin(), Q.cf.end(), P.cf.begin() + o);
    std::copy(Q.first.begin(), Q.first.end(), P.first.begin() + o);
    std::copy(Q.last.begin(), Q.last.end(), P.last.begin() + o);
  };
  run_threads(nth, nb, [&](int thread, int b) {
    if (failed.load(std::memory_order_relaxed)) return;
    Helper& h = TW.helpers[static_cast<size_t>(thread)];
    try {
      Products* Q = take_lists();
      clear_products(*Q);
      {
        const CoefWorker worker;
        if (h.tables.dirty) h.tables.restore();
        h.tables.dirty = true;
        const bool done = with_sums(op, w, [&](auto sums, const auto* cf1, const auto* cf2) {
          prepare_tables<decltype(sums)>(h.tables, ch);
          return accumulate_pairs<decltype(sums)>(S, op, k, c, ch, cf1, cf2, h.tables, *Q,
                                                  TW.bounds[static_cast<size_t>(b)],
                                                  TW.bounds[static_cast<size_t>(b) + 1], room);
        });
        h.tables.dirty = false;
        if (!done) {
          failed.store(true);
          return;
        }
      }
      // The blocks whose places this one completes: from the first not
      // placed through the last done after it.
      struct Ready {
        size_t b, to, key_to;
      };
      std::vector<Ready> ready;
      {
        const std::lock_guard<std::mutex> lock(mu);
        TW.done[static_cast<size_t>(b)] = BlockDone{Q->first.size(), Q->key.size(), Q};
        while (placed < static_cast<size_t>(nb) && TW.done[placed].lists != nullptr) {
          ready.push_back(Ready{placed, at, key_at});
          at += TW.done[placed].products;
          key_at += TW.done[placed].keys;
          ++placed;
        }
        if (at > room) failed.store(true);
      }
      for (const Ready& r : ready) {
        if (failed.load(std::memory_order_relaxed)) return;
        place(r.b, r.to, r.key_to);
        const std::lock_guard<std::mutex> lock(mu);
        TW.free_lists.push_back(TW.done[r.b].lists);
      }
    } catch (...) {
      failed.store(true);
    }
  });
  const bool taken = !failed.load() && placed == static_cast<size_t>(nb) && at <= room;
  if (taken) lay_out(at, key_at);
  else clear_products(P);
  // The blocks' lists go: kept, they would come on top of the next
  // phases' memory.
  TW.free_lists.clear();
  std::deque<Products>().swap(TW.lists);
  std::vector<BlockDone>().swap(TW.done);
  S.threaded += taken ? 1 : 0;
  return taken;
}

// ------------------------------------------------------------ slot layout

// The highest factor top (less itetop) the term-by-term loops reach: a
// pair that merges into an existing product writes its slots above the
// products created before it. Taken over the products whose last pair
// merged, walked in the order of those pairs beside the products in
// creation order.
uint64_t merged_peak(const State& S, const Products& P, SortSpace& sp, Layout& L) {
  const size_t D = P.first.size();
  uint64_t peak = L.prefix[D];
  L.merged.clear();
  L.merged_at.clear();
  for (size_t m = 0; m < D; ++m) {
    if (P.last[m] == P.first[m]) continue;
    L.merged.push_back(static_cast<int>(m));
    L.merged_at.push_back(P.last[m]);
  }
  order_by(S, L.merged_at, L.merged_at.size(), L.by_last, sp);
  size_t r = 0;  // products created before the pair
  for (const int x : L.by_last) {
    const uint64_t g = L.merged_at[static_cast<size_t>(x)];
    while (r < D && P.first[static_cast<size_t>(L.by_first[r])] < g) ++r;
    const size_t m = static_cast<size_t>(L.merged[static_cast<size_t>(x)]);
    peak = std::max(peak, L.prefix[r] + static_cast<uint64_t>(L.len[m]));
  }
  return peak;
}

// The same peak found from the few products that can pass the top of all:
// a merged product m whose last pair follows the first pairs of r
// products reaches prefix[r] + len[m], more than the top of all only when
// the products created after those r take fewer than len[m] slots. So
// only the products created last count (each takes a slot at least, so
// the last longest + 1 of them), and the merged products whose last pair
// follows the first pair of the one created at r0 - 1 (r0 the first place
// with fewer than the longest list's slots after it): found without the
// creation order of the rest. False when there are too many of them.
bool tail_peak(const State& S, const Products& P, const Layout& L, int longest,
               uint64_t& peak) {
  const size_t D = P.first.size();
  peak = L.total;
  const size_t K = std::min(D, static_cast<size_t>(std::max(longest, 0)) + 1);
  if (K == 0) return false;
  // The K products created last, each piece's own and then over the
  // pieces (first pairs are distinct: one order).
  auto later = [&](int x, int y) { return P.first[static_cast<size_t>(x)] > P.first[static_cast<size_t>(y)]; };
  const size_t np = piece_count(S, D);
  std::vector<std::vector<int>> best(np);
  for_numbered_pieces(S, D, [&](size_t q, size_t f, size_t e) {
    std::vector<int>& h = best[q];  // a heap, the earliest on top
    for (size_t m = f; m < e; ++m) {
      if (h.size() < K) {
        h.push_back(static_cast<int>(m));
        std::push_heap(h.begin(), h.end(), later);
      } else if (later(static_cast<int>(m), h.front())) {
        std::pop_heap(h.begin(), h.end(), later);
        h.back() = static_cast<int>(m);
        std::push_heap(h.begin(), h.end(), later);
      }
    }
  });
  std::vector<int> tail;
  for (const auto& h : best) tail.insert(tail.end(), h.begin(), h.end());
  std::sort(tail.begin(), tail.end(), [&](int x, int y) { return later(y, x); });
  tail.erase(tail.begin(), tail.end() - static_cast<ptrdiff_t>(K));
  // tail[i] is created at place D - K + i; after[i]: the slots from there on
  const size_t base = D - K;
  std::vector<uint64_t> from(K + 1, 0);
  for (size_t i = K; i-- > 0;)
    from[i] = from[i + 1] + static_cast<uint64_t>(L.len[static_cast<size_t>(tail[i])]);
  size_t r0 = D;
  while (r0 > 0 && from[r0 - 1 - base] < static_cast<uint64_t>(longest)) --r0;
  if (r0 == 0) return false;
  const uint64_t after = P.first[static_cast<size_t>(tail[r0 - 1 - base])];
  std::vector<uint64_t> piece_peak(np, 0);
  std::vector<size_t> piece_seen(np, 0);
  for_numbered_pieces(S, D, [&](size_t q, size_t f, size_t e) {
    uint64_t most = 0;
    size_t seen = 0;
    for (size_t m = f; m < e; ++m) {
      if (P.last[m] <= after || P.last[m] == P.first[m]) continue;
      ++seen;
      // products created before the pair: those before r0 and the later
      // ones whose first pair is below it
      size_t lo = r0;
      while (lo < D && P.first[static_cast<size_t>(tail[lo - base])] < P.last[m]) ++lo;
      most = std::max(most, L.total - from[lo - base] + static_cast<uint64_t>(L.len[m]));
    }
    piece_peak[q] = most;
    piece_seen[q] = seen;
  });
  size_t seen = 0;
  for (size_t q = 0; q < np; ++q) {
    seen += piece_seen[q];
    peak = std::max(peak, piece_peak[q]);
  }
  return seen <= D / 8 + 64;
}

// The products in creation order (by their first pairs) and the prefix
// sums of their slots in that order, once.
void creation_order(const State& S, const Products& P, SortSpace& sp, Layout& L) {
  if (L.ordered) return;
  L.ordered = true;
  const size_t D = P.first.size();
  order_by(S, P.first, D, L.by_first, sp);
  L.prefix.resize(D + 1);
  L.prefix[0] = 0;
  running_sums(
      S, D, 0,
      [&](size_t r) { return static_cast<uint64_t>(L.len[static_cast<size_t>(L.by_first[r])]); },
      [&](size_t r, uint64_t, uint64_t after) { L.prefix[r + 1] = after; });
}

// Takes the products; leaves their slot counts, creation order and prefix
// sums, and the peaks of nt and itetop the term-by-term loops reach; false
// when a peak would pass a capacity.
bool slot_layout(State& S, const Operands& op, const Keys& k, const Products& P, SortSpace& sp,
                 Layout& L) {
  const size_t D = P.first.size();
  L.len.resize(D);
  // With no exponent below 0 nothing cancels: a product has the variables
  // of both its terms, or the constant factor.
  const int n2 = op.n2;
  const size_t np = piece_count(S, D);
  std::vector<int> piece_longest(np, 0);
  std::vector<uint64_t> piece_slots(np, 0);
  for_numbered_pieces(S, D, [&](size_t q, size_t f, size_t e) {
    if (k.masks) {
      for (size_t m = f; m < e; ++m) {
        const uint64_t at = P.first[m];
        const size_t i = static_cast<size_t>(at / static_cast<uint64_t>(n2));
        const size_t j = static_cast<size_t>(op.n1) + static_cast<size_t>(at % static_cast<uint64_t>(n2));
        const int v = __builtin_popcountll(k.mask[i] | k.mask[j]);
        L.len[m] = v == 0 ? 1 : v;
      }
    } else {
      for (size_t m = f; m < e; ++m)
        L.len[m] = merge_lists(S, left_of(op, P.first[m]), right_of(op, P.first[m]), 0, false);
    }
    int most = 0;
    uint64_t n = 0;
    for (size_t m = f; m < e; ++m) {
      most = std::max(most, L.len[m]);
      n += static_cast<uint64_t>(L.len[m]);
    }
    piece_longest[q] = most;
    piece_slots[q] = n;
  });
  const int longest = *std::max_element(piece_longest.begin(), piece_longest.end());
  L.total = std::accumulate(piece_slots.begin(), piece_slots.end(), uint64_t{0});
  L.ordered = false;
  if (!tail_peak(S, P, L, longest, L.peak_slots)) {
    creation_order(S, P, sp, L);
    L.peak_slots = merged_peak(S, P, sp, L);
  }
  // The product of the last pair: the first of the largest, found in
  // each piece and then over the pieces in order.
  std::vector<size_t> piece_last(np, 0);
  for_numbered_pieces(S, D, [&](size_t q, size_t f, size_t e) {
    size_t at = f;
    for (size_t m = f; m < e; ++m)
      if (P.last[m] > P.last[at]) at = m;
    piece_last[q] = at;
  });
  L.last = 0;
  for (const size_t at : piece_last)
    if (D > 0 && P.last[at] > P.last[L.last]) L.last = at;
  L.ends_merged = D > 0 && P.last[L.last] != P.first[L.last];
  L.last_pair = D > 0 ? P.last[L.last] : 0;
  L.peak_nt = static_cast<long long>(S.nt) + static_cast<long long>(D) + (L.ends_merged ? 1 : 0);
  return L.peak_nt <= S.NTERM &&
         static_cast<long long>(S.itetop) + static_cast<long long>(L.peak_slots) <= S.NTOT;
}

// ------------------------------------------------------------ commit

// The stale entry of a last pair that merged, the tops, peaks and S.kp.
void finish_commit(State& S, const Operands& op, const Cuts& c, const Products& P,
                   const Layout& L, int ptb, int s0, int top) {
  const size_t D = P.first.size();
  if (L.ends_merged) {
    // The last pair was merged: its term stays written above the product.
    const int i = left_of(op, L.last_pair), j = right_of(op, L.last_pair);
    const int t = ptb + static_cast<int>(D);
    S.cf[t] = coef_mul(S, S.cf[i], S.cf[j]);
    S.itb[t] = top + 1;
    S.ite[t] = top + merge_lists(S, i, j, top, true);
  }

  if (D > 0) {
    settops(S, ptb - 1 + static_cast<int>(D), top);
    S.maxnt = std::max(S.maxnt, static_cast<int>(L.peak_nt));
    S.maxite = std::max(S.maxite, s0 + static_cast<int>(L.peak_slots));
  }
  KProd& kp = S.kp;
  kp.ptb = ptb;
  kp.lskip = 0;
  kp.lfb = S.itb[op.b1];
  kp.lfe = S.ite[op.b1];
  // where the last row stopped
  const int jl = std::min(c.cut[static_cast<size_t>(op.n1 - 1)], op.b2);
  kp.rfb = S.itb[jl];
  kp.rfe = S.ite[jl];
}

// Whether the product may lay its slots out in term order: the caller packs
// the result next where it stands (mult_new_sum), and that
// compaction would keep every term and slot and report nothing, so that it
// leaves the store as the slots in creation order would after it.
bool slots_in_term_order(const State& S, bool in_place, const Keys& k, const Products& P,
                         const Words& w, const Layout& L) {
  const size_t D = P.first.size();
  if (!in_place || k.negative || D == 0 || D > static_cast<size_t>(S.NTERMT) ||
      L.total > static_cast<uint64_t>(S.NTOTT))
    return false;
  std::atomic<bool> zero{false};
  for_pieces(S, D, [&](size_t f, size_t e) {
    for (size_t m = f; m < e; ++m)
      if (w.on ? P.wide[m] == 0 : coef_zero_pack(P.cf[m])) {
        zero.store(true, std::memory_order_relaxed);
        return;
      }
  });
  return !zero.load();
}

// The products in term order from their canonical numbers, slots and all;
// the store is left as the compaction leaves the product laid out in
// creation order.
void commit_in_term_order(State& S, const Operands& op, Products& P, const Words& w,
                          Layout& L, const Placement& pl) {
  const size_t D = P.first.size();
  const int ptb = S.nt + 1;
  const bool in_order = P.sorted;
  auto at = [&](size_t r) { return in_order ? r : static_cast<size_t>(pl.rank[r]); };
  // The slot ranges, one after another in term order.
  running_sums(
      S, D, static_cast<uint64_t>(S.itetop) + 1,
      [&](size_t r) { return static_cast<uint64_t>(L.len[at(r)]); },
      [&](size_t r, uint64_t before, uint64_t after) {
        const int t = ptb + static_cast<int>(r);
        S.itb[t] = static_cast<int>(before);
        S.ite[t] = static_cast<int>(after) - 1;
      });
  shed(S, L.len);
  // The coefficients, then the slots: the sums are given back before the
  // slots take their pages.
  for_pieces(S, D, [&](size_t f, size_t e) {
    for (size_t r = f; r < e; ++r) {
      const size_t m = at(r);
      S.cf[ptb + static_cast<int>(r)] = w.on ? coef_from_word_sum(P.wide[m]) : P.cf[m];
    }
  });
  shed(S, P.wide, P.cf);
  for_pieces(S, D, [&](size_t f, size_t e) {
    for (size_t r = f; r < e; ++r) {
      const size_t m = at(r);
      const int t = ptb + static_cast<int>(r);
      merge_lists(S, left_of(op, P.first[m]), right_of(op, P.first[m]), S.itb[t] - 1, true);
    }
  });
}

// Takes every phase result; writes the product into the store above nt
// and itetop: factor slots in creation order (in term order when
// slots_in_term_order allows it), entries in canonical order, the stale
// entry the last pair leaves when it merged, then the counters and S.kp as
// the term-by-term loops leave them.
void commit(State& S, bool in_place, const Operands& op, const Keys& k, const Cuts& c,
            Products& P, const Words& w, Layout& L, SortSpace& sp, Placement& pl) {
  const size_t D = P.first.size();
  const int ptb = S.nt + 1, s0 = S.itetop;
  shed(S, P.last);  // the layout took what it needs of it
  if (slots_in_term_order(S, in_place, k, P, w, L)) {
    const int top = s0 + static_cast<int>(L.total);
    shed(S, L.prefix, L.by_first);
    if (!P.sorted) order_by(S, P.key, D, pl.rank, sp);
    shed(S, P.key, sp.a, sp.b, sp.wa, sp.wb);
    commit_in_term_order(S, op, P, w, L, pl);
    finish_commit(S, op, c, P, L, ptb, s0, top);
    return;
  }
  creation_order(S, P, sp, L);
  pl.start.resize(D);
  // Each product writes its own slots (the products taken in their own
  // order, which reads the pairs in sequence).
  for_pieces(S, D, [&](size_t f, size_t e) {
    for (size_t r = f; r < e; ++r)
      pl.start[static_cast<size_t>(L.by_first[r])] = s0 + static_cast<int>(L.prefix[r]) + 1;
  });
  const int top = s0 + static_cast<int>(L.total);
  shed(S, L.prefix, L.by_first);
  if (P.sorted) shed(S, sp.a, sp.b, sp.wa, sp.wb);
  for_pieces(S, D, [&](size_t f, size_t e) {
    for (size_t m = f; m < e; ++m)
      merge_lists(S, left_of(op, P.first[m]), right_of(op, P.first[m]), pl.start[m] - 1, true);
  });
  // With a negative exponent the entries are first written in creation
  // order, so that cmptrm can read the term order off the store.
  if (k.negative) {
    for (size_t m = 0; m < D; ++m) {
      const int t = ptb + static_cast<int>(m);
      S.itb[t] = pl.start[m];
      S.ite[t] = pl.start[m] + L.len[m] - 1;
    }
    pl.rank.resize(D);
    for (size_t m = 0; m < D; ++m) pl.rank[m] = static_cast<int>(m);
    std::sort(pl.rank.begin(), pl.rank.end(), [&](int x, int y) {
      return cmptrm(S, ptb + x, ptb + y) > 0;
    });
  } else if (!P.sorted) {
    order_by(S, P.key, D, pl.rank, sp);
  }
  // Products from dense chunks are numbered in canonical order already.
  const bool in_order = P.sorted && !k.negative;
  for_pieces(S, D, [&](size_t f, size_t e) {
    for (size_t r = f; r < e; ++r) {
      const size_t m = in_order ? r : static_cast<size_t>(pl.rank[r]);
      const int t = ptb + static_cast<int>(r);
      S.cf[t] = w.on ? coef_from_word_sum(P.wide[m]) : P.cf[m];
      S.itb[t] = pl.start[m];
      S.ite[t] = pl.start[m] + L.len[m] - 1;
    }
  });
  finish_commit(S, op, c, P, L, ptb, s0, top);
}


// The phases before the commit, which write nothing of the store.
bool plan(State& S, const Operands& op, MultWork& W) {
  if (!operand_keys(S, op, W.tables.field_of, W.keys)) return false;
  row_cuts(S, op, W.cuts);
  if (!find_chunks(S, op, W.keys, W.chunks)) return false;
  word_values(S, op, W.words);
  if (!accumulate_threaded(S, op, W.keys, W.cuts, W.chunks, W.words, W.threads, W.products) &&
      !accumulate(S, op, W.keys, W.cuts, W.chunks, W.words, W.tables, W.products))
    return false;
  return slot_layout(S, op, W.keys, W.products, W.sort, W.layout);
}

}  // namespace

bool mult_fast(State& S, int a1, int b1, int a2, int b2, bool in_place) {
  if (a1 < 1 || b1 < a1 || b1 > S.nt || a2 < 1 || b2 < a2 || b2 > S.nt)
    return false;
  const Operands op{a1, b1, a2, b2, b1 - a1 + 1, b2 - a2 + 1};
  MultWork& W = work_of(S);
  if (W.tables.dirty) W.tables.restore();
  W.tables.dirty = true;  // until plan returns: an exception leaves it set
  bool planned;
  try {
    planned = plan(S, op, W);
  } catch (const Bombed&) {
    // A coefficient operation of the accumulation raised a report. Nothing
    // of the store is written yet: the term-by-term algorithm runs instead
    // and raises the report in its own state. The catch is here rather
    // than in mult because only here is it known that the store is still
    // untouched; a report raised by the commit must not be taken for one
    // of the accumulation.
    trim_work(S, W);
    return false;
  }
  W.tables.dirty = false;
  if (!planned) {
    trim_work(S, W);
    return false;
  }
  commit(S, in_place, op, W.keys, W.cuts, W.products, W.words, W.layout, W.sort, W.placement);
  trim_work(S, W);
  return true;
}

}  // namespace zyp
