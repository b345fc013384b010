// Coefficients of zypbig: exact fractions n/d of any size.
//
// Three tiers, each result kept in the smallest that holds it:
//  - both parts within 64 bits (nh = dh = 0): products and sums of whole
//    numbers take one machine operation with an overflow check, no gcd;
//  - both parts within 125 bits: 128-bit arithmetic, binary gcd;
//  - beyond: GMP integers in the run's pool (see coef_collect), which
//    holds at most the capacity COEFMEM (see room).
// Every result is what zyprat computes (the same reductions, the same
// values left unreduced: fractions as read, sign changes, reciprocals), only
// never out of range: where zyprat ends the run with an overflow report,
// zypbig goes on exactly.
#include <gmpxx.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>

#include "coef/coef.h"
#include "driver/driver.h"

namespace zyp {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr i128 kLim = i128{1} << 125;  // parts held in a Coef lie below this

// ------------------------------------------------------------ tiers

bool is_big(Coef a) { return a.dh == cfg::kBigMark; }
bool within64(Coef a) { return (a.nh | a.dh) == 0; }
i128 num(Coef a) { return (i128{a.nh} << 64) + a.n; }
i128 den(Coef a) { return (i128{a.dh} << 64) + a.d; }
bool fits(i128 v) { return v > -kLim && v < kLim; }

int64_t low(i128 v) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<u128>(v)));
}
int64_t high(i128 v) { return static_cast<int64_t>((v - low(v)) >> 64); }
Coef pack(i128 n, i128 d) { return Coef{low(n), low(d), high(n), high(d)}; }
Coef whole(int64_t k) { return Coef{k, 1, 0, 0}; }
// A whole number held in the words (any numerator within 125 bits).
bool is_whole_word(Coef a) { return a.d == 1 && a.dh == 0; }
// Both whole numbers within 64 bits (one test of all the words).
bool both_whole64(Coef a, Coef b) {
  return (a.nh | a.dh | b.nh | b.dh | (a.d ^ 1) | (b.d ^ 1)) == 0;
}

// ------------------------------------------------------------ the pool

// A large coefficient: n/d as computed or as read. Entries never move, so
// a Coef holds the address of its entry (and in d: 1 when n/d is known to
// be in lowest terms, else 0); entries of values no term holds any more go
// back to the free list with their storage (coef_collect).
struct Entry {
  mpz_class n, d;          // d is left unused for a whole number
  Entry* next_free = nullptr;
  size_t bytes = 0;        // what the value counts against the capacity
  bool one = false;        // the denominator is 1
  bool used = false;
  bool mark = false;
};

// The term store's packed table reads the same mark (driver/state.h).
static_assert(CoefTable::kPoolMark == cfg::kBigMark);

const mpz_class kOne(1);
const mpz_class& den_of(const Entry& e) { return e.one ? kOne : e.d; }

// The capacity counts each value the pool holds by its size alone: 8 bytes
// a limb of its numerator and denominator and a fixed share for its entry.
// So the count, and the place where it reaches the capacity, follow from
// the values the algorithm makes, whatever the machine or its allocator.
constexpr size_t kEntryBytes = 64;
constexpr size_t kLimbBytes = 8;
size_t limbs(const mpz_class& z) { return mpz_size(z.get_mpz_t()); }

struct Pool {
  explicit Pool(const State& S);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  const State* owner;      // the run whose values these are
  std::deque<Entry> entries;
  Entry* free = nullptr;
  size_t live = 0;         // entries in use after the last collection
  size_t made = 0;         // entries handed out since then
  size_t bytes = 0;        // bytes of the values in use (kEntryBytes, kLimbBytes)
  size_t live_bytes = 0;   // the same after the last collection
  size_t cap = 0;          // COEFMEM in bytes
  mpz_class s[7];          // work values of the long operations
};

// What the program's memory failure hook needs (coef_exit_on_memory_failure):
// set once before the run; the pool of that run, whose State holds the
// output not yet written.
struct ExitHook {
  bool on = false;
  const char* script = "";
  const volatile std::sig_atomic_t* line = nullptr;
  EmitFn emit = nullptr;
};
ExitHook g_exit;
const Pool* g_program_pool = nullptr;

Pool::Pool(const State& S) : owner(&S), cap(static_cast<size_t>(S.COEFMEM) << 20) {
  if (g_exit.on) g_program_pool = this;
}
Pool::~Pool() {
  if (g_program_pool == this) g_program_pool = nullptr;
}

// Set while a CoefWorker lives on this thread: the pool belongs to the
// run's own thread.
thread_local bool t_worker = false;

Pool& pool_of(State& S) {
  if (t_worker) [[unlikely]] throw CoefNeedsPool{};
  if (!S.coef_pool) S.coef_pool = std::make_shared<Pool>(S);
  return *static_cast<Pool*>(S.coef_pool.get());
}

// The capacity must hold the values in use and `more` bytes of a value
// about to be made: checked before the GMP operation that makes it, so
// that a full pool ends the run with its report before the memory goes.
void room(State& S, const Pool& P, size_t more) {
  if (more > P.cap || P.bytes > P.cap - more) bomb(S, 4, tag::COEFMEM);
}
size_t value_bytes(size_t nlimbs) { return kEntryBytes + kLimbBytes * nlimbs; }

// Puts an entry no term holds on the free list, its storage kept.
void release(Pool& P, Entry& e) {
  e.used = false;
  e.next_free = P.free;
  P.free = &e;
  P.bytes -= e.bytes;
  e.bytes = 0;
}

Entry& entry(Coef a) {
  return *reinterpret_cast<Entry*>(static_cast<intptr_t>(a.n));
}

static_assert(GMP_LIMB_BITS == 64, "word values are moved as two limbs");

void set_wide(mpz_class& z, i128 v) {
  const u128 m = v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v);
  mp_limb_t* l = mpz_limbs_write(z.get_mpz_t(), 2);
  l[0] = static_cast<mp_limb_t>(m);
  l[1] = static_cast<mp_limb_t>(m >> 64);
  const mp_size_t n = l[1] != 0 ? 2 : (l[0] != 0 ? 1 : 0);
  mpz_limbs_finish(z.get_mpz_t(), v < 0 ? -n : n);
}

// z as a word pair when it lies within the bounds of fits().
bool get_wide(const mpz_class& z, i128& v) {
  if (mpz_sizeinbase(z.get_mpz_t(), 2) > 125) return false;
  const u128 m = (static_cast<u128>(mpz_getlimbn(z.get_mpz_t(), 1)) << 64) |
                 mpz_getlimbn(z.get_mpz_t(), 0);
  v = sgn(z) < 0 ? -static_cast<i128>(m) : static_cast<i128>(m);
  return true;
}

// n/d exactly as given, in the smallest tier that holds it; `reduced`
// when n/d is known to be in lowest terms.
Coef make(State& S, const mpz_class& n, const mpz_class& d, bool reduced) {
  i128 a, b;
  if (get_wide(n, a) && get_wide(d, b)) return pack(a, b);
  if (S.max_coef_bits != 0 &&
      mpz_sizeinbase(n.get_mpz_t(), 2) + mpz_sizeinbase(d.get_mpz_t(), 2) > S.max_coef_bits)
    throw WorkLimit{};
  Pool& P = pool_of(S);
  const bool one = d == 1;
  const size_t vb = value_bytes(limbs(n) + (one ? 0 : limbs(d)));
  room(S, P, vb);
  Entry* e = P.free;
  if (e) P.free = e->next_free;
  else e = &P.entries.emplace_back();
  mpz_set(e->n.get_mpz_t(), n.get_mpz_t());
  e->one = one;
  if (!e->one) mpz_set(e->d.get_mpz_t(), d.get_mpz_t());
  e->used = true;
  e->bytes = vb;
  P.bytes += vb;
  P.made += 1;
  return Coef{static_cast<int64_t>(reinterpret_cast<intptr_t>(e)), reduced ? 1 : 0,
              sgn(e->n), cfg::kBigMark};
}

// Numerator and denominator of any tier as GMP values: the entry's own,
// or the work values w[2k], w[2k+1] filled from the words.
struct Parts {
  const mpz_class& n;
  const mpz_class& d;
};
Parts parts(mpz_class* w, Coef a, int k) {
  if (is_big(a)) return {entry(a).n, den_of(entry(a))};
  set_wide(w[2 * k], num(a));
  set_wide(w[2 * k + 1], den(a));
  return {w[2 * k], w[2 * k + 1]};
}

// ------------------------------------------------------------ reduction

uint64_t gcd64(uint64_t a, uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  const int s = __builtin_ctzll(a | b);
  a >>= __builtin_ctzll(a);
  do {
    b >>= __builtin_ctzll(b);
    if (a > b) std::swap(a, b);
    b -= a;
  } while (b != 0);
  return a << s;
}

int ctz128(u128 x) {
  const uint64_t l = static_cast<uint64_t>(x);
  return l != 0 ? __builtin_ctzll(l) : 64 + __builtin_ctzll(static_cast<uint64_t>(x >> 64));
}

u128 gcd128(u128 a, u128 b) {
  if (((a | b) >> 64) == 0) return gcd64(static_cast<uint64_t>(a), static_cast<uint64_t>(b));
  const int s = ctz128(a | b);
  a >>= ctz128(a);
  while (b != 0) {
    b >>= ctz128(b);
    if (a > b) std::swap(a, b);
    b -= a;
    if (((a | b) >> 64) == 0)
      return static_cast<u128>(gcd64(static_cast<uint64_t>(a), static_cast<uint64_t>(b))) << s;
  }
  return a << s;
}

// Normal form of n/d as zyprat forms it: a denominator of zero or below
// ends the run, zero is 0/1, and no gcd is taken for n = +-1 or d = 1.
// n and d are changed in place (and may not be the pool's work value 6).
Coef reduce_big(State& S, mpz_class& n, mpz_class& d) {
  if (sgn(d) <= 0) bomb(S, 3, tag::gcdout1);
  if (sgn(n) == 0) return whole(0);
  if (d != 1 && mpz_cmpabs_ui(n.get_mpz_t(), 1) != 0) {
    mpz_class& g = pool_of(S).s[6];
    mpz_gcd(g.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t());
    if (g != 1) {
      mpz_divexact(n.get_mpz_t(), n.get_mpz_t(), g.get_mpz_t());
      mpz_divexact(d.get_mpz_t(), d.get_mpz_t(), g.get_mpz_t());
    }
  }
  return make(S, n, d, true);
}

Coef reduce_wide(State& S, i128 n, i128 d) {
  if (d <= 0) bomb(S, 3, tag::gcdout1);
  if (n == 0) return whole(0);
  if (d != 1 && n != 1 && n != -1) {
    const u128 g = gcd128(n < 0 ? -static_cast<u128>(n) : static_cast<u128>(n),
                          static_cast<u128>(d));
    if (g != 1) {
      n /= static_cast<i128>(g);
      d /= static_cast<i128>(g);
    }
  }
  if (fits(n) && fits(d)) return pack(n, d);
  Pool& P = pool_of(S);
  set_wide(P.s[4], n);
  set_wide(P.s[5], d);
  return make(S, P.s[4], P.s[5], true);
}

bool is_one_word(Coef a) { return within64(a) && a.n == 1 && a.d == 1; }
bool is_zero_word(Coef a) { return within64(a) && a.n == 0 && a.d == 1; }
bool reduced_big(Coef a) { return is_big(a) && a.d == 1; }

// reduce(an*bn, ad*bd) of any tiers.
[[gnu::noinline]] Coef mul_any(State& S, Coef a, Coef b) {
  if (within64(a) && within64(b)) return reduce_wide(S, i128{a.n} * b.n, i128{a.d} * b.d);
  if (is_whole_word(a) && is_whole_word(b)) {
    i128 n;
    if (!__builtin_mul_overflow(num(a), num(b), &n) && fits(n)) return pack(n, 1);
  }
  if (!is_big(a) && !is_big(b)) {
    i128 n, d;
    if (!__builtin_mul_overflow(num(a), num(b), &n) &&
        !__builtin_mul_overflow(den(a), den(b), &d))
      return reduce_wide(S, n, d);
  }
  // A value in lowest terms times 1 is itself.
  if (reduced_big(a) && is_one_word(b)) return a;
  if (reduced_big(b) && is_one_word(a)) return b;
  Pool& P = pool_of(S);
  const Parts x = parts(P.s, a, 0), y = parts(P.s, b, 1);
  const bool ints = x.d == 1 && y.d == 1;
  room(S, P, value_bytes(limbs(x.n) + limbs(y.n) + (ints ? 0 : limbs(x.d) + limbs(y.d))));
  mpz_mul(P.s[4].get_mpz_t(), x.n.get_mpz_t(), y.n.get_mpz_t());
  if (ints) return make(S, P.s[4], kOne, true);
  mpz_mul(P.s[5].get_mpz_t(), x.d.get_mpz_t(), y.d.get_mpz_t());
  return reduce_big(S, P.s[4], P.s[5]);
}

// reduce(an*bd + bn*ad, ad*bd) of any tiers.
[[gnu::noinline]] Coef add_any(State& S, Coef a, Coef b) {
  if (within64(a) && within64(b))
    return reduce_wide(S, i128{a.n} * b.d + i128{b.n} * a.d, i128{a.d} * b.d);
  if (is_whole_word(a) && is_whole_word(b)) {
    i128 n;
    if (!__builtin_add_overflow(num(a), num(b), &n) && fits(n)) return pack(n, 1);
  }
  if (!is_big(a) && !is_big(b)) {
    i128 x, y, n, d;
    if (!__builtin_mul_overflow(num(a), den(b), &x) &&
        !__builtin_mul_overflow(num(b), den(a), &y) &&
        !__builtin_add_overflow(x, y, &n) &&
        !__builtin_mul_overflow(den(a), den(b), &d))
      return reduce_wide(S, n, d);
  }
  // A value in lowest terms plus 0/1 is itself.
  if (reduced_big(a) && is_zero_word(b)) return a;
  if (reduced_big(b) && is_zero_word(a)) return b;
  Pool& P = pool_of(S);
  const Parts x = parts(P.s, a, 0), y = parts(P.s, b, 1);
  if (x.d == 1 && y.d == 1) {
    room(S, P, value_bytes(std::max(limbs(x.n), limbs(y.n)) + 1));
    mpz_add(P.s[4].get_mpz_t(), x.n.get_mpz_t(), y.n.get_mpz_t());
    return make(S, P.s[4], kOne, true);
  }
  room(S, P, value_bytes(std::max(limbs(x.n) + limbs(y.d), limbs(y.n) + limbs(x.d)) + 1 +
                         limbs(x.d) + limbs(y.d)));
  mpz_mul(P.s[4].get_mpz_t(), x.n.get_mpz_t(), y.d.get_mpz_t());
  mpz_addmul(P.s[4].get_mpz_t(), y.n.get_mpz_t(), x.d.get_mpz_t());
  mpz_mul(P.s[5].get_mpz_t(), x.d.get_mpz_t(), y.d.get_mpz_t());
  return reduce_big(S, P.s[4], P.s[5]);
}

// n/d as given (no reduction) from exact parts.
Coef as_given(State& S, const mpz_class& n, const mpz_class& d, bool reduced = false) {
  return make(S, n, d, reduced);
}

// ------------------------------------------------------------ texts

std::string text(i128 v) {
  if (v >= INT64_MIN && v <= INT64_MAX) return std::to_string(static_cast<long long>(v));
  u128 m = v < 0 ? -static_cast<u128>(v) : static_cast<u128>(v);
  std::string t;
  while (m != 0) {
    t += static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  }
  if (v < 0) t += '-';
  return std::string(t.rbegin(), t.rend());
}

std::string num_text(Coef a) { return is_big(a) ? entry(a).n.get_str() : text(num(a)); }
std::string den_text(Coef a) { return is_big(a) ? den_of(entry(a)).get_str() : text(den(a)); }

bool fits32(Coef a, bool numerator) {
  if (is_big(a)) {
    const mpz_class& z = numerator ? entry(a).n : den_of(entry(a));
    return mpz_cmp_si(z.get_mpz_t(), INT32_MIN) >= 0 && mpz_cmp_si(z.get_mpz_t(), INT32_MAX) <= 0;
  }
  const i128 v = numerator ? num(a) : den(a);
  return v >= INT32_MIN && v <= INT32_MAX;
}

// Right-aligned in w columns; a longer text widens the field.
std::string field(const std::string& t, int w) {
  const size_t n = static_cast<size_t>(w);
  return t.size() >= n ? t : std::string(n - t.size(), ' ') + t;
}

bool den_is_one(Coef a) { return is_big(a) ? den_of(entry(a)) == 1 : den(a) == 1; }

}  // namespace

// ------------------------------------------------------------ coefficient API

Coef coef_int(long long k) { return whole(k); }
Coef coef_zero() { return whole(0); }
Coef coef_one() { return whole(1); }

// Products and sums of whole numbers within 64 bits take the first test
// and one machine operation; everything else is out of line, so that the
// link-time optimizer can put the short path into the product loops.
Coef coef_mul(State& S, Coef a, Coef b, const char*) {
  int64_t r;
  if (both_whole64(a, b) && !__builtin_mul_overflow(a.n, b.n, &r)) return whole(r);
  return mul_any(S, a, b);
}

Coef coef_add(State& S, Coef a, Coef b, const char*) {
  int64_t r;
  if (both_whole64(a, b) && !__builtin_add_overflow(a.n, b.n, &r)) return whole(r);
  return add_any(S, a, b);
}

// a times sign(bn)*bd / |bn|; a zero divisor ends the run ("gcdout1 ").
Coef coef_div(State& S, Coef a, Coef b) {
  Coef m;
  if (is_big(b)) {
    mpz_class n = den_of(entry(b)), d = abs(entry(b).n);
    if (sgn(entry(b).n) < 0) n = -n;
    m = as_given(S, n, d);
  } else {
    const i128 bn = num(b), bd = den(b);
    m = pack(bn < 0 ? -bd : bd, bn < 0 ? -bn : bn);
  }
  return mul_any(S, a, m);
}

// c with its numerator negated, kept unreduced as it is.
Coef coef_neg(State&S, Coef a) {
  if (within64(a) && a.n != INT64_MIN) return Coef{-a.n, a.d, 0, 0};
  if (!is_big(a)) return pack(-num(a), den(a));
  return as_given(S, -entry(a).n, den_of(entry(a)), reduced_big(a));
}

Coef coef_scale(State& S, Coef c, Coef f) {
  if (within64(f) && f.d == 1 && (f.n == 1 || f.n == -1))
    return f.n == 1 ? c : coef_neg(S, c);
  return coef_mul(S, c, f);
}

bool coef_is_zero(Coef a) { return is_big(a) ? a.nh == 0 : (a.n | a.nh) == 0; }
bool coef_zero_order(Coef a) { return coef_is_zero(a); }
bool coef_zero_pack(Coef a) { return coef_is_zero(a); }
bool coef_is_one(Coef a) { return within64(a) && a.n == 1 && a.d == 1; }
bool coef_denominator_ok(Coef a) { return is_big(a) || den(a) >= 0; }
bool coef_is_zero_sum(Coef a) { return within64(a) && a.n == 0 && a.d == 1; }

bool coef_eq_if(Coef a, Coef b) {
  if (is_big(a) && is_big(b))
    return entry(a).n == entry(b).n && den_of(entry(a)) == den_of(entry(b));
  return a.n == b.n && a.d == b.d && a.nh == b.nh && a.dh == b.dh;
}

// Sign of an*bd - ad*bn.
int coef_cmp(Coef a, Coef b) {
  if (within64(a) && within64(b)) {
    const i128 x = i128{a.n} * b.d, y = i128{a.d} * b.n;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  mpz_class w[4];  // the operands have no State here
  const Parts x = parts(w, a, 0), y = parts(w, b, 1);
  const int c = cmp(x.n * y.d, x.d * y.n);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// New numerator d or -d by the sign of n, new denominator |n|; no reduction.
Coef coef_recip(State& S, Coef a) {
  if (coef_is_zero(a)) bomb(S, 3, tag::recip4);
  if (!is_big(a)) {
    const i128 n = num(a), d = den(a);
    return pack(n > 0 ? d : -d, n > 0 ? n : -n);
  }
  const Entry& e = entry(a);
  const mpz_class& d = den_of(e);
  return as_given(S, sgn(e.n) > 0 ? d : mpz_class(-d), abs(e.n), reduced_big(a));
}

// c * (xn/xd)^e, reduced: the power by squaring (each product reduced, so
// the result is the one zyprat's factor-by-factor loop reaches).
Coef coef_powmul(State& S, Coef c, Coef x, int e, const char* zerotag) {
  if (e < 0 && coef_is_zero(x)) bomb(S, 3, zerotag);
  if (e == 0) return coef_mul(S, c, coef_one());
  if (is_big(x) ? sgn(den_of(entry(x))) <= 0 : den(x) <= 0) bomb(S, 3, tag::gcdout1);
  Coef base = x;
  if (e < 0) {
    // 1/x with the sign on the numerator
    base = coef_recip(S, x);
  }
  base = coef_mul(S, base, coef_one());
  Coef r = coef_mul(S, c, coef_one());
  if (coef_is_zero(r)) return r;
  unsigned m = e < 0 ? 0u - static_cast<unsigned>(e) : static_cast<unsigned>(e);
  if (within64(base) && base.d == 1 && (base.n == 1 || base.n == -1)) {
    if (base.n == -1 && (m & 1u)) r = coef_neg(S, r);
    return r;
  }
  for (;;) {
    if (m & 1u) r = coef_mul(S, r, base);
    m >>= 1;
    if (m == 0) return r;
    base = coef_mul(S, base, base);
  }
}

Coef coef_binom_step(State& S, Coef c, Coef p, int k) {
  return mul_any(S, c, coef_mul(S, p, pack(1, k)));
}

Coef coef_minus_one(State& S, Coef p) {
  if (!is_big(p)) {
    const i128 n = num(p) - den(p);
    if (fits(n)) return pack(n, den(p));
  }
  const Parts x = parts(pool_of(S).s, p, 0);
  return as_given(S, x.n - x.d, x.d, reduced_big(p));
}

bool coef_binom_done(Coef p) { return coef_is_zero(p); }

int coef_exponent(State& S, Coef a) {
  if (!den_is_one(a)) bomb(S, 3, tag::getexp11);
  if (!within64(a) || a.n < -32768 || a.n > 32767) bomb(S, 3, tag::getexp13);
  return static_cast<int>(a.n);
}

// A term number is a positive whole number up to the limit.
bool coef_term_number(Coef a, int& k, int limit) {
  const bool small = within64(a) && a.n > 0 && a.n <= limit && a.d == 1;
  k = small ? static_cast<int>(a.n) : 0;
  return small;
}

void coef_bad_term_line(State& S, Coef a, const char* name, int len) {
  len = std::clamp(len, 0, NAMEL);
  std::string l = " bad term number  " + field(num_text(a), 12) + field(den_text(a), 12) + "     ";
  l.append(name, static_cast<size_t>(len));
  wline(S, l);
}

int coef_diff_order(State& S, Coef a) {
  if (!den_is_one(a)) bomb(S, 3, tag::comput15);
  const int n = expo16(S, within64(a) ? a.n : (coef_cmp(a, coef_zero()) < 0 ? -1 : 1) * 100000LL);
  if (n < 1) bomb(S, 3, tag::comput16);
  return n;
}

// Positions 1..23 as zyprat lays them out: the numerator in 11 columns,
// "/" and the denominator after it, the whole shifted right by
// min(23 - L, 8). Longer parts widen the field, still after one blank.
std::string coef_print_field(State& S, int i) {
  const Coef c = S.cf[i];
  std::string f = field(num_text(c), 11);
  if (!den_is_one(c)) f += "/" + den_text(c);
  const int L = static_cast<int>(f.size());
  const int s = std::max(1, std::min(23 - L, 8));
  std::string r(static_cast<size_t>(s), ' ');
  r += f;
  if (r.size() < 23) r.resize(23, ' ');
  return r;
}

// "+n." or "+n./d"; a denominator beyond 32 bits is a real literal too
// ("+n./d.") so that no compiler takes it for an integer constant.
std::string coef_stmt_text(State& S, int i) {
  const Coef c = S.cf[i];
  if (within64(c) && c.d == 1 && c.n == 1) return "+";
  if (within64(c) && c.d == 1 && c.n == -1) return "-";
  const std::string n = num_text(c);
  std::string t = n[0] == '-' ? "" : "+";
  t += n + ".";
  if (!den_is_one(c)) {
    t += "/" + den_text(c);
    if (!fits32(c, false)) t += ".";
  }
  return t;
}

// Numerator and denominator in 5 columns each as zyprat writes them (stars
// when a value within 32 bits is wider); a value beyond 32 bits is written
// whole after a blank.
std::string coef_dump_group(const State& S, int i) {
  const Coef c = S.cf[i];
  auto part = [&c](bool numerator) {
    const std::string t = numerator ? num_text(c) : den_text(c);
    return fits32(c, numerator) ? fi(std::stoll(t), 5) : " " + t;
  };
  return fw(i, 8) + part(true) + part(false) + fw(S.itb[i], 5) + fw(S.ite[i], 5);
}

const char* const kDumpHeading = "        i  itn  itd  itb  ite";

// Marks the pool entries held by the term store (up to the top and the
// spare terms above it, which a dump shows) and by the whole scratch store,
// and frees the rest. Runs only once enough entries were handed out since
// the last collection, or the values no term holds may take enough of the
// capacity (as much as the live ones, at least 16 MiB, at most an eighth
// of the capacity), so a command costs nothing while few are made; and
// never while a copy of the State shares the pool.
void coef_collect(State& S) {
  if (!S.coef_pool || S.coef_pool.use_count() > 1) return;
  Pool& P = pool_of(S);
  const size_t spent = P.bytes > P.live_bytes ? P.bytes - P.live_bytes : 0;
  if (P.made < std::max<size_t>(4096, P.live) &&
      spent < std::min(std::max<size_t>(size_t{16} << 20, P.live_bytes), P.cap / 8))
    return;
  auto mark = [](const auto& t, size_t top) {
    top = std::min(top, t.size() == 0 ? 0 : t.size() - 1);
    for (size_t i = 1; i <= top; ++i)
      if (is_big(t[i])) entry(t[i]).mark = true;
  };
  mark(S.cf, static_cast<size_t>(std::max(S.nt, 0)) + 4);
  mark(S.cft, S.cft.size());
  P.live = 0;
  P.live_bytes = 0;
  for (Entry& e : P.entries) {
    if (!e.used) continue;
    if (e.mark) {
      e.mark = false;
      P.live += 1;
      P.live_bytes += e.bytes;
      continue;
    }
    // The storage stays for the next value, unless it is large.
    if (mpz_size(e.n.get_mpz_t()) > 64) mpz_class().swap(e.n);
    if (mpz_size(e.d.get_mpz_t()) > 64) mpz_class().swap(e.d);
    release(P, e);
  }
  P.made = 0;
}

namespace {

// An entry the caller held the only copy of, unless `keep` (the result made
// from it) is that entry itself. Its storage stays for the next value.
void give_back(State& S, Coef x, Coef keep) {
  if (!is_big(x) || (is_big(keep) && keep.n == x.n)) return;
  release(pool_of(S), entry(x));
}

[[gnu::noinline]] Coef mul_own_any(State& S, Coef a, Coef b) {
  const Coef c = mul_any(S, a, b);
  if (is_big(c) && ((is_big(a) && c.n == a.n) || (is_big(b) && c.n == b.n))) {
    const Entry& e = entry(c);  // a value in lowest terms times 1
    return make(S, e.n, den_of(e), c.d == 1);
  }
  return c;
}

[[gnu::noinline]] Coef add_own_any(State& S, Coef acc, Coef c) {
  const Coef r = add_any(S, acc, c);
  give_back(S, acc, r);
  give_back(S, c, r);
  return r;
}

}  // namespace

// The word cases as in coef_mul and coef_add, so that they inline into the
// product loops like those.
Coef coef_mul_own(State& S, Coef a, Coef b) {
  int64_t r;
  if (both_whole64(a, b) && !__builtin_mul_overflow(a.n, b.n, &r)) return whole(r);
  return mul_own_any(S, a, b);
}

Coef coef_add_own(State& S, Coef acc, Coef c) {
  int64_t r;
  if (both_whole64(acc, c) && !__builtin_add_overflow(acc.n, c.n, &r)) return whole(r);
  return add_own_any(S, acc, c);
}

CoefWorker::CoefWorker() { t_worker = true; }
CoefWorker::~CoefWorker() { t_worker = false; }

// A whole number within 64 bits; a sum below 2^125 stays in the words,
// where mul_any and add_any leave it as pack(v, 1).
bool coef_word(Coef a, int64_t& v) {
  v = a.n;
  return (a.nh | a.dh | (a.d ^ 1)) == 0;
}
int coef_word_sum_bits() { return 125; }
// A product of nonzero values is not zero.
bool coef_products_nonzero(const Coef* a, int na, const Coef* b, int nb) {
  return coef_none_zero(a, na) && coef_none_zero(b, nb);
}
Coef coef_from_word_sum(__int128 v) { return pack(v, 1); }

void coef_scratch_holds(State& S, int from, int c, int n) {
  // No pool entry was ever made: no term holds one.
  if (coef_pool_size(S) == 0) return;
  Coef* t = S.cft.data() + from;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<size_t>(c + i);
    if (is_big(t[i]) || S.cf.pooled(k)) t[i] = S.cf[k];
  }
}

size_t coef_pool_size(const State& S) {
  return S.coef_pool ? static_cast<const Pool*>(S.coef_pool.get())->entries.size() : 0;
}

// ------------------------------------------------------------ memory failure

namespace {

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// GMP could not have the memory it asked for and may not be returned to:
// the output the run holds (whole lines, as wline adds them) goes to the
// program after what it was handed before, then one line on standard error,
// and the process ends. Nothing here allocates.
[[noreturn]] void out_of_memory() {
  if (g_exit.emit != nullptr) {
    const std::string* o = g_program_pool != nullptr ? &g_program_pool->owner->out : nullptr;
    const size_t end = o != nullptr ? o->rfind('\n') : std::string::npos;
    g_exit.emit(o != nullptr ? o->data() : "", end == std::string::npos ? 0 : end + 1);
  }
  char buf[512];
  size_t k = 0;
  auto put = [&](const char* t) {
    while (*t != '\0' && k < sizeof buf - 1) buf[k++] = *t++;
  };
  put(cfg::kProgram);
  put(": ");
  put(g_exit.script);
  put(":");
  const long line = g_exit.line != nullptr ? *g_exit.line : 0;
  if (line > 0) {
    char d[24];
    int m = 0;
    for (long v = line; v > 0 && m < 20; v /= 10) d[m++] = static_cast<char>('0' + v % 10);
    while (m > 0 && k < sizeof buf - 1) buf[k++] = d[--m];
    put(":");
  }
  put(" out of memory for coefficients; the output is kept up to the command that was"
      " running (a smaller --coefmem ends such a run with a capacity report)");
  buf[k++] = '\n';
  write_all(STDERR_FILENO, buf, k);
  _exit(2);
}

void* gmp_allocate(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) out_of_memory();
  return p;
}

void* gmp_reallocate(void* p, size_t, size_t n) {
  void* q = std::realloc(p, n == 0 ? 1 : n);
  if (q == nullptr) out_of_memory();
  return q;
}

void gmp_free(void* p, size_t) { std::free(p); }

}  // namespace

void coef_exit_on_memory_failure(const char* script, const volatile std::sig_atomic_t* line,
                                 EmitFn emit) {
  g_exit = ExitHook{true, script, line, emit};
  mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
}

// ------------------------------------------------------------ reader

// The parts of a coefficient, any length: a fraction as written (6/4 stays
// 6/4), a decimal reduced.
struct CoefText::Parts {
  mpz_class n = 1, d = 1;
  bool decimal_read = false;
};

namespace {

// Value of a run of digits, any length.
mpz_class digits_value(std::string_view digits) {
  mpz_class v;
  for (const char c : digits) v = 10 * v + (c - '0');
  return v;
}

}  // namespace

CoefText::CoefText(State& S) : S_(S) {
  static_assert(sizeof(Parts) <= sizeof buf_ && alignof(Parts) <= 16);
  new (buf_) Parts{};
}
CoefText::~CoefText() { parts().~Parts(); }
CoefText::Parts& CoefText::parts() { return *std::launder(reinterpret_cast<Parts*>(buf_)); }

void CoefText::integer(std::string_view digits) { parts().n = digits_value(digits); }

void CoefText::decimal(std::string_view digits) {
  Parts& p = parts();
  const mpz_class g = digits_value(digits);
  mpz_ui_pow_ui(p.d.get_mpz_t(), 10, static_cast<unsigned long>(digits.size()));
  p.n = p.n * p.d + g;
  p.decimal_read = true;
}

void CoefText::denominator(std::string_view digits) { parts().d = digits_value(digits); }

Coef CoefText::done(int s) {
  Parts& p = parts();
  if (s < 0) p.n = -p.n;
  return p.decimal_read ? reduce_big(S_, p.n, p.d) : as_given(S_, p.n, p.d);
}

}  // namespace zyp
