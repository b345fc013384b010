// Every routine of the system, by subsystem. All of them work on the one
// State of the run; columns, term numbers, slots and variables are 1-based.
#pragma once

#include <string>
#include <string_view>

#include "driver/state.h"

namespace zyp {

// ===================================================================
// driver/  run frame, fatal report, capacity checks, text fields
// ===================================================================
// One run: input text in, output text out. `clock` supplies the time.
RunResult run(const std::string& input_text, ClockFn clock,
              CommandHook after_command = {});
// Fatal report: writes its lines and throws Bombed (never returns).
// Start-up state of the tables (counters start as declared in State).
void init_state(State& S);
[[noreturn]] void bomb(State& S, int kind, const char* tag);
void newtrm(State& S);           // takes term nt + 1 (NTERM check)
void settop(State& S, int p);    // itetop := ite(nt) := p (NTOT check)
// Call before writing factor slot k above the top: a slot beyond NTOT ends
// the run with the NTOT report before anything is written there.
inline void slotcheck(State& S, int k) {
  if (k > NTOT) settop(S, k);
}
void jobrun(State& S);           // clock reading + job-run line
void clock(State& S);            // clock reading only
// Writes one output line (a newline is added).
void wline(State& S, std::string_view text);
// Integer right-aligned in w columns; asterisks when it does not fit.
std::string fi(long long v, int w);
// Fixed-point number in w columns with d decimals; asterisks when too wide.
std::string ff(double v, int w, int d);
// Ends the run when an exponent left the 16-bit range (kind 3, "expo16").
int expo16(State& S, long long e);

// ===================================================================
// monitor/  command loop, labels, jumps, conditional tests
// ===================================================================
void monitr(State& S);
void zhook(State& S, int v);
void callp(State& S);
bool iftest(State& S);           // true: cline rewritten to the command to run

// ===================================================================
// input/  batches, line fetching, scanner, name tables
// ===================================================================
void readin(State& S);
bool nxtlin(State& S);           // returns skip (line empty after comments)
void echo(State& S);
bool isletter(const State& S, char c);
bool isdigitc(const State& S, char c);
// Plain searches over cline columns [start, end]: -1 when none qualifies.
int fndch(State& S, int start, int end, char c);
int fndlet(State& S, int start, int end);
int fndnb(State& S, int start, int end);
int fndnd(State& S, int start, int end);
// Strict searches: end the run when none qualifies.
int nxt(State& S, int start, int end, char c);
int nxtch(State& S, int start, int end);
int nxtnb(State& S, int start, int end);
struct Name {
  int first = 0, last = 0, num = 0;   // columns of the name; its number
};
Name numv(State& S, int start, int end);   // variable (entered when new)
Name numl(State& S, int start, int end);   // label (entered when new)

// ===================================================================
// coef/  coefficient arithmetic and readers (one source per build)
// ===================================================================
Coef coef_int(long long k);                 // k/1 or k as a double
Coef coef_zero();                           // 0/1 or 0.0
Coef coef_one();
// a*b and a+b, reduced; a result outside 32 bits ends the run with `oftag`.
Coef coef_mul(State& S, Coef a, Coef b, const char* oftag = tag::ovflow1);
Coef coef_add(State& S, Coef a, Coef b, const char* oftag = tag::ovflow1);
// a / b as a times (sign(bn)*bd)/|bn|, reduced (real: a / b).
Coef coef_div(State& S, Coef a, Coef b);
// Copying with a multiplier: +-1/1 only flips the numerator (no reduction).
Coef coef_scale(State& S, Coef c, Coef f);
Coef coef_neg(State& S, Coef a);            // numerator negated, not reduced
bool coef_zero_order(Coef a);               // zero for ordering: n==0, |x|<=tol
bool coef_zero_pack(Coef a);                // zero for packing/products: n==0, |x|<tol
bool coef_is_zero(Coef a);                  // exactly zero: n==0, x==0.0
bool coef_is_one(Coef a);                   // exactly one: 1/1, 1.0
bool coef_denominator_ok(Coef a);           // denominator not negative (real: always)
bool coef_is_zero_sum(Coef a);              // the zero-sum coefficient: 0/1, 0.0
bool coef_eq_if(Coef a, Coef b);            // equality of the if test
int coef_cmp(Coef a, Coef b);               // -1, 0, +1 (exact cross products)
Coef coef_recip(State& S, Coef a);          // 1/a; a zero ends the run ("recip4")
// c * x^e (e of either sign, exactly); 0 to a negative power ends the run
// with `zerotag`.
Coef coef_powmul(State& S, Coef c, Coef x, int e, const char* zerotag);
// Binomial series: next coefficient c*p/k, the factor p-1, and the end test.
Coef coef_binom_step(State& S, Coef c, Coef p, int k);
Coef coef_minus_one(State& S, Coef p);
bool coef_binom_done(Coef p);
// Value of a variable's first coefficient used as a named exponent
// ("getexp11" when not whole, "getexp13" when outside 16 bits).
int coef_exponent(State& S, Coef a);
// Term number held as a coefficient (extract): false when not valid.
bool coef_term_number(Coef a, int& k);
void coef_bad_term_line(State& S, Coef a, const char* name, int len);
// Differentiation order held in a variable ("comput15", "comput16").
int coef_diff_order(State& S, Coef a);
// Text of term i's coefficient for the print field (23 or 21 columns,
// right-aligned, as the build lays it out); may snap a real coefficient.
std::string coef_print_field(State& S, int i);
// Text of term i's coefficient for program statements.
std::string coef_stmt_text(State& S, int i);
// One term group of a dump row, and the heading line of the term rows.
std::string coef_dump_group(const State& S, int i);
extern const char* const kDumpHeading;

// Readers.
int idigit(State& S, int k);                         // 0..9 or -1
struct IntVal {
  int iv = 0;          // low 16 bits
  long long lv = 0;    // full value
};
IntVal getint(State& S, int first, int last);
// Reads a coefficient at or after `start`; returns next (-1: nothing follows).
int rdcoef(State& S, int start, Coef& c);
struct Expo {
  int expo = 1;
  int next = -1;
};
Expo getexp(State& S, int start, bool stopAtName);

// ===================================================================
// store/  term store, registry, canonical order, store check
// ===================================================================
void deltrm(State& S, int j, int& n);
void movtrm(State& S, int a, int b);
void copyt(State& S, int i1, int i2, Coef f);
void cpysum(State& S, int src, int dst);
void pack(State& S);
void count(State& S);
int cmptrm(const State& S, int a, int b);
void order(State& S, int v);
void defsum(State& S, int v, int first, int last);
void delsum(State& S, int v);
void setsum(State& S, int v);
void zerotm(State& S);
// Store invariants between commands; empty when all hold, else what failed.
std::string check_store(const State& S);

// ===================================================================
// algebra/  sums of sums, products, reciprocals, powers, definitions
// ===================================================================
void prodtm(State& S, Coef c);
void prodts(State& S, Coef c);
void mult(State& S, int a1, int b1, int a2, int b2);
void multz(State& S, int a1, int b1, int a2, int b2);
void addsum(State& S, int A, int B, Coef m, int R);
void recip(State& S, int v, int r);
void expnd(State& S, int A, int B, int R);
void extrct(State& S);
void term(State& S, int start);
void defcmd(State& S);
void delcmd(State& S);
void ordset(State& S);

// ===================================================================
// subst/  substitution commands, sum substitution
// ===================================================================
void subcmd(State& S);
void subn(State& S, Coef x, int v, int s);
void subv(State& S, int a, int b, int s);
void subr(State& S, int p, int q, int s);
void subs(State& S, int a, int b, int s);
void subsal(State& S, int v);

// ===================================================================
// calculus/  derivative definitions, differentiation, Taylor, compute
// ===================================================================
void thderv(State& S);
void setind(State& S);
void deriv(State& S, int v, int x, int r);
void adddv(State& S, int k);
void taylor(State& S);
void renam(State& S, int p, int q, int s);
void comput(State& S);

// ===================================================================
// output/  printing, dump, program statements
// ===================================================================
void print(State& S, int v);
void dump(State& S);
void txsum(State& S);
void txterm(State& S, int i, int& col);

}  // namespace zyp
