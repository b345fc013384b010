// Coefficients: arithmetic, one source per build behind this interface
// (rat.cpp exact fractions, real.cpp doubles, big.cpp any size). Nothing
// here reads the command line; the readers (read/) hand digits over.
// Nothing here moves the store tops; the store is written only where a
// routine says so. Reports below are of zyprat unless a program is named;
// a rational denominator that is not positive ends the reduction it
// reaches ("gcdout1"), and zypbig throws WorkLimit past max_coef_bits.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "driver/driver.h"
#include "driver/state.h"

namespace zyp {

Coef coef_int(long long k);                 // k/1 or k as a double
Coef coef_zero();                           // 0/1 or 0.0
Coef coef_one();                            // 1/1 or 1.0
// a*b and a+b, reduced; a result outside 32 bits ends the run with `oftag`
// (zypreal and zypbig take any result).
Coef coef_mul(State& S, Coef a, Coef b, const char* oftag = tag::ovflow1);
Coef coef_add(State& S, Coef a, Coef b, const char* oftag = tag::ovflow1);
// a / b as a times (sign(bn)*bd)/|bn|, reduced (real: a / b); a zero b
// reaches the reduction as a zero denominator ("gcdout1"), "ovflow1".
Coef coef_div(State& S, Coef a, Coef b);
// Copying with a multiplier: +-1/1 only flips the numerator (no reduction;
// "ovflow1"), any other f is coef_mul.
Coef coef_scale(State& S, Coef c, Coef f);
Coef coef_neg(State& S, Coef a);            // numerator negated, not reduced ("ovflow1")
bool coef_zero_order(Coef a);               // zero for ordering: n==0, |x|<=tol
bool coef_zero_pack(Coef a);                // zero for packing/products: n==0, |x|<tol
bool coef_is_zero(Coef a);                  // exactly zero: n==0, x==0.0
bool coef_is_one(Coef a);                   // exactly one: 1/1, 1.0
bool coef_denominator_ok(Coef a);           // denominator not negative (real: always)
bool coef_is_zero_sum(Coef a);              // the zero-sum coefficient: 0/1, 0.0
bool coef_eq_if(Coef a, Coef b);            // equality of the if test
int coef_cmp(Coef a, Coef b);               // -1, 0, +1 (exact cross products)
// 1/a, not reduced; a zero ends the run ("recip4"), a numerator of -2^31
// "ovflow1".
Coef coef_recip(State& S, Coef a);
// c * x^e (e of either sign, exactly); 0 to a negative power ends the run
// with `zerotag`, a power outside 32 bits with "ovflow1".
Coef coef_powmul(State& S, Coef c, Coef x, int e, const char* zerotag);
// Binomial series: next coefficient c*p/k, the factor p-1 ("ovflow1" for
// either), and the end test.
Coef coef_binom_step(State& S, Coef c, Coef p, int k);
Coef coef_minus_one(State& S, Coef p);
bool coef_binom_done(Coef p);
// Term number held as a coefficient (extract): false when not a whole
// number from 1 to `limit` (32767, or the term capacity when larger).
bool coef_term_number(Coef a, int& k, int limit = 32767);
// Writes the "bad term number" line: a as extract read it, then the first
// `len` characters of `name` (at most NAMEL).
void coef_bad_term_line(State& S, Coef a, const char* name, int len);
// Differentiation order held in a variable: "comput15" when not whole,
// "expo16" outside 16 bits, "comput16" below 1 (zypreal: "comput15" below
// 1 after truncation, "expo16" above 32767).
int coef_diff_order(State& S, Coef a);
// Text of term i's coefficient for the print field (23 or 21 columns,
// right-aligned, as the build lays it out); "print3d" for a denominator
// too wide for it (zypbig widens the field). zypreal snaps S.cf[i] first
// (rtext).
std::string coef_print_field(State& S, int i);
// Text of term i's coefficient for program statements (zypreal: snapped
// as for the print field).
std::string coef_stmt_text(State& S, int i);
// One term group of a dump row, and the heading line of the term rows.
std::string coef_dump_group(const State& S, int i);
extern const char* const kDumpHeading;
// Between commands: gives back the storage of large coefficients that no
// term holds any more (zypbig; nothing to do in the others).
void coef_collect(State& S);
// The accumulation of the product loops, so that a long product holds only
// its live values: coef_mul_own is a*b in storage of its own (never an
// operand's), coef_add_own is acc + c and gives the storage of acc and c
// back at once (zypbig; the others: coef_mul, coef_add). The caller holds
// the only copies of acc and c and uses neither after the call. The
// reports are those of coef_mul and coef_add ("ovflow1").
Coef coef_mul_own(State& S, Coef a, Coef b);
Coef coef_add_own(State& S, Coef acc, Coef c);
// Coefficient arithmetic on threads beside the run's own. While a
// CoefWorker lives on a thread, an operation of that thread that would
// use the pool of large coefficients (zypbig) throws CoefNeedsPool before
// it touches the pool; the word tiers, zyprat and zypreal share nothing.
// The caller then does the work on the run's own thread.
struct CoefNeedsPool {};
class CoefWorker {
 public:
  CoefWorker();
  ~CoefWorker();
  CoefWorker(const CoefWorker&) = delete;
  CoefWorker& operator=(const CoefWorker&) = delete;
};
// The pieces of a large term loop that computes coefficients on the
// threads (run_term_pieces), each under a CoefWorker: f(p, f, l, failed)
// for each piece; false when one of them returned false or threw (a
// report, a value for zypbig's pool, memory). `failed` turns true as soon
// as one did, so that the others may stop early. The caller then runs its
// loop on the run's own thread, which meets what failed where it always
// did.
template <class F>
bool coef_pieces(const State& S, int first, size_t n, size_t np, F&& f) {
  std::atomic<bool> failed{false};
  run_term_pieces(S, first, n, np, [&](size_t p, int b, int e) {
    try {
      const CoefWorker worker;
      if (!f(p, b, e, static_cast<const std::atomic<bool>&>(failed))) failed.store(true);
    } catch (...) {
      failed.store(true);
    }
  });
  return !failed.load();
}
// Whole numbers on machine words, for the fast product of the exact
// programs: coef_word gives a's value when a is a whole number held in one
// signed word (zypreal: never, its sums are rounded); every sum of products
// of such values whose magnitude stays below 2^coef_word_sum_bits() is
// what coef_mul and coef_add give, with no report and no pool entry on the
// way (zyprat 31, zypbig 125, zypreal 0), and coef_from_word_sum(v) is the
// coefficient they leave for such a sum v.
bool coef_word(Coef a, int64_t& v);
// True when no product of a coefficient of a[0..na) and one of b[0..nb)
// is zero for packing (coef_zero_pack), so that the product loops may
// skip the test.
bool coef_products_nonzero(const Coef* a, int na, const Coef* b, int nb);
// No coefficient of c[0..n) is exactly zero (the exact programs' test).
inline bool coef_none_zero(const Coef* c, int n) {
  for (int i = 0; i < n; ++i)
    if (coef_is_zero(c[i])) return false;
  return true;
}
int coef_word_sum_bits();
Coef coef_from_word_sum(__int128 v);
// coef_collect keeps the values the scratch store holds (zypbig), so a
// rebuild through it decides which values live on. For a rebuild that is
// skipped, of the coefficients of terms c..c + n - 1 to scratch terms
// from..from + n - 1:
// leaves those holding the large values the rebuild would leave there
// (zypbig writes only the places where the old or the new value is large,
// so the pages of a large sum's copy are not taken; the others hold
// nothing there). from >= 1, from + n - 1 <= NTERMT.
void coef_scratch_holds(State& S, int from, int c, int n);
// Entries the pool of large coefficients has made so far (zypbig; 0 in the
// others): the high-water mark of their number.
size_t coef_pool_size(const State& S);

// For a program, not a library: from now on, memory that GMP cannot have
// ends the process at once with status 2 (GMP's memory functions may
// neither return nor throw). The output of the run not yet handed to its
// sink, up to its last whole line, is handed to `emit` (which must be
// async-signal-safe and allocate nothing: the program writes what it holds
// and then these lines), and one line on standard error names `script` and
// the script line `*line` (the run's line watch; 0: none). zypbig only (the
// others take no memory of GMP).
using EmitFn = void (*)(const char* text, size_t n);
void coef_exit_on_memory_failure(const char* script, const volatile std::sig_atomic_t* line,
                                 EmitFn emit);

// Value of a variable's first coefficient used as a named exponent
// ("getexp11" when not whole, "getexp13" when outside 16 bits).
int coef_exponent(State& S, Coef a);

// A coefficient assembled from the parts of its written form, given in the
// order a reader meets them (digits as text, each one a digit character);
// each step ends the run where the build's arithmetic cannot hold the value
// so far, so its reports come in reading order. The rational programs take
// [integer] [decimals | denominator]; zypreal integer and decimals.
class CoefText {
 public:
  explicit CoefText(State& S);
  ~CoefText();
  CoefText(const CoefText&) = delete;
  CoefText& operator=(const CoefText&) = delete;
  // zyprat: a part outside 32 bits ends the run ("ovflow1"), so does the
  // decimal value; more than 7 decimals "coef3". The others end nothing.
  void integer(std::string_view digits);      // the integer part
  void decimal(std::string_view digits);      // the digits after the point
  void denominator(std::string_view digits);  // the digits after the slash
  Coef done(int sign);                        // the value, with its sign

 private:
  struct Parts;  // per build (coef/<kind>.cpp)
  Parts& parts();
  State& S_;
  alignas(16) unsigned char buf_[64];
};

}  // namespace zyp
