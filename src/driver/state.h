// The whole state of one run: every table, counter and work area.
// Indices are 1-based as in the tables; every array has capacity + 1
// elements and element 0 is never used for data.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/build.h"

namespace zyp {

// Fixed limits of the language and the command line.
inline constexpr int NDIND = 9;
inline constexpr int MITAY = 9;
inline constexpr int NCOL = 127;        // columns of a command line
inline constexpr int NAMEL = cfg::kNameLen;

// Capacities of the tables, chosen when a run starts. The defaults are the
// build's own; the scratch stores hold half of the term and factor stores.
struct Caps {
  int nterm = 2500;        // terms of the term store
  int ntot = 20000;        // factor slots of the factor store
  int nvar = 200;          // variables
  int ninch = 8000;        // characters of the lines of one batch
  int ninl = cfg::NINL;    // lines of one batch
  int nlab = cfg::NLAB;    // labels of one batch
  int nder = 70;           // derivative definitions
  // MiB the large coefficients of zypbig may take in its pool (counted
  // from their values, so the same on every machine); no banner field
  int coefmem = 512;
};
inline constexpr Caps kDefaultCaps{};

// A table of zero-filled elements taken from the system as one block: pages
// the run never touches cost no memory, so large capacities are cheap until
// they are used. Elements are plain data (zero bytes are their start value).
template <class T>
class Table {
 public:
  Table() = default;
  explicit Table(size_t n) : n_(n) {
    static_assert(std::is_trivially_copyable_v<T>);
    p_ = static_cast<T*>(std::calloc(n == 0 ? 1 : n, sizeof(T)));
    if (p_ == nullptr) throw std::bad_alloc();
  }
  // Copies (tests and benchmarks snapshot a State) take the whole table.
  Table(const Table& o) : Table(o.n_) { std::memcpy(p_, o.p_, n_ * sizeof(T)); }
  Table& operator=(const Table& o) {
    if (this != &o) {
      Table t(o);
      std::swap(p_, t.p_);
      std::swap(n_, t.n_);
    }
    return *this;
  }
  ~Table() { std::free(p_); }
  T& operator[](size_t i) { return p_[i]; }
  const T& operator[](size_t i) const { return p_[i]; }
  T* data() { return p_; }
  const T* data() const { return p_; }
  size_t size() const { return n_; }
  // A pointer into the table, for copying runs of elements.
  T* operator+(size_t i) { return p_ + i; }
  const T* operator+(size_t i) const { return p_ + i; }
  // f(memory, bytes) for the table's memory block.
  template <class F>
  void blocks(F&& f) {
    f(static_cast<void*>(p_), n_ * sizeof(T));
  }

 private:
  T* p_ = nullptr;
  size_t n_ = 0;
};

// zypbig's coefficient table: 16 bytes a term where a Coef takes 32, for
// the values terms mostly hold, and the Coef itself beside it for the rest.
// A term's first word is the Coef's n; the second carries a tag in its
// lowest two bits:
//   01  a whole number whose high word nh lies within 62 bits (so any
//       within 125 bits): nh above the tag;
//   10  n/d with both within 64 bits and d within 62: d above the tag;
//   11  a pool entry (see Coef; n its address): its sign and mark;
//   00  any other Coef (both words 0), held whole in the side table at
//       the same index.
// So every Coef comes back exactly as it was stored, and all-zero bytes
// (two untouched tables) are 0/0 as in a plain table. The side table is
// touched only at the terms that need it, and each index has its own
// places in both tables, so threads may write different terms at once.
// Elements are read and written by value: t[i] = c and Coef c = t[i].
template <class C>
class PackedCoefs {
 public:
  static constexpr int64_t kPoolMark = INT64_MIN;  // dh of a pool entry
  class Ref {
   public:
    Ref(PackedCoefs& t, size_t i) : t_(t), i_(i) {}
    Ref(const Ref&) = default;
    [[gnu::always_inline]] operator C() const { return t_.get(i_); }
    [[gnu::always_inline]] Ref& operator=(const C& c) {
      t_.set(i_, c);
      return *this;
    }
    [[gnu::always_inline]] Ref& operator=(const Ref& o) {
      t_.copy(i_, o.t_, o.i_);
      return *this;
    }

   private:
    PackedCoefs& t_;
    size_t i_;
  };

  PackedCoefs() = default;
  explicit PackedCoefs(size_t n) : w_(n), side_(n) {}
  [[gnu::always_inline]] Ref operator[](size_t i) { return Ref(*this, i); }
  [[gnu::always_inline]] C operator[](size_t i) const { return get(i); }
  size_t size() const { return w_.size(); }

  [[gnu::always_inline]] C get(size_t i) const {
    const Words w = w_[i];
    const int64_t tag = w.hi & 3;
    if (tag == 1) return C{w.n, 1, w.hi >> 2, 0};
    if (tag == 2) return C{w.n, w.hi >> 2, 0, 0};
    if (tag == 3) return C{w.n, (w.hi >> 2) & 1, ((w.hi >> 3) & 3) - 1, kPoolMark};
    return side_[i];
  }
  [[gnu::always_inline]] void set(size_t i, const C& c) {
    constexpr int64_t kWord = int64_t{1} << 61;  // the words that fit above the tag
    if (c.d == 1 && c.dh == 0) {
      if (c.nh >= -kWord && c.nh < kWord) {
        w_[i] = Words{c.n, static_cast<int64_t>((static_cast<uint64_t>(c.nh) << 2) | 1)};
        return;
      }
    } else if ((c.nh | c.dh) == 0) {
      if (c.d >= -kWord && c.d < kWord) {
        w_[i] = Words{c.n, static_cast<int64_t>((static_cast<uint64_t>(c.d) << 2) | 2)};
        return;
      }
    } else if (c.dh == kPoolMark && (c.d == 0 || c.d == 1) && c.nh >= -1 && c.nh <= 1) {
      w_[i] = Words{c.n, (c.nh + 1) << 3 | c.d << 2 | 3};
      return;
    }
    set_side(i, c);
  }
  // Term i := term j of t, as stored.
  [[gnu::always_inline]] void copy(size_t i, const PackedCoefs& t, size_t j) {
    const Words w = t.w_[j];
    if ((w.hi & 3) == 0) side_[i] = t.side_[j];
    w_[i] = w;
  }
  // f(memory, bytes) for each of the two tables' memory blocks.
  template <class F>
  void blocks(F&& f) {
    w_.blocks(f);
    side_.blocks(f);
  }
  // Whether term i holds a pool entry (without making its Coef).
  [[gnu::always_inline]] bool pooled(size_t i) const {
    const int64_t tag = w_[i].hi & 3;
    return tag == 3 || (tag == 0 && side_[i].dh == kPoolMark);
  }

 private:
  struct Words {
    int64_t n;
    int64_t hi;
  };

 public:
  static constexpr size_t kTermBytes = sizeof(Words) + sizeof(C);  // both tables

 private:
  [[gnu::noinline]] void set_side(size_t i, const C& c) {
    side_[i] = c;
    w_[i] = Words{0, 0};
  }
  Table<Words> w_;
  Table<C> side_;
};
// The term store's coefficients: zypbig's packed table, else a plain one.
using CoefTable = std::conditional_t<cfg::kBig, PackedCoefs<Coef>, Table<Coef>>;
// Bytes a term's coefficient takes in the term store's tables.
inline constexpr size_t kCoefTermBytes = [] {
  if constexpr (cfg::kBig) return PackedCoefs<Coef>::kTermBytes;
  else return sizeof(Coef);
}();

// A table of rows of `cols` elements each: t[r] is the row, t[r][c] one element.
template <class T>
class Grid {
 public:
  Grid(size_t rows, size_t cols) : t_(rows * cols), cols_(cols) {}
  T* operator[](size_t r) { return t_.data() + r * cols_; }
  const T* operator[](size_t r) const { return t_.data() + r * cols_; }

 private:
  Table<T> t_;
  size_t cols_;
};

// Wall-clock reading handed in by the caller of a run.
struct DateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
using ClockFn = std::function<DateTime()>;

// Product work record shared by prodtm/prodts and their callers: the
// factor slots lfb..lfe of the left term (lskip, when not 0, left out),
// rfb..rfe of the right term (rfb 0: no right term), and ptb the first
// term of the product being built, into which each pair product is merged.
struct KProd {
  int lfb = 0, lfe = 0, rfb = 0, rfe = 0, ptb = 0, lskip = 0;
};

struct State;
// Called after every dispatched command (tests hang the store check here).
using CommandHook = std::function<void(State&)>;
// Takes the output as the run writes it; returns false when it was lost.
using OutputSink = std::function<bool(std::string_view)>;
// Gives the next line of the script (without its newline) in `line`;
// false at the end of the script. A batch is read as far as its flush or
// end input line only, so a source may wait for lines still being typed.
using LineSource = std::function<bool(std::string& line)>;

// A warning: a reading of the script that is valid but most likely not
// what was meant. Line and column count from 1 in the script as written
// (column 0: not known); `tag` is the report tag --strict would raise.
struct Warning {
  int line = 0;
  int column = 0;
  std::string tag;
  std::string text;
};
using WarningSink = std::function<void(const Warning&)>;
enum class WarnMode { off, on, strict };
// The form the form command writes: fixed-form statements with real
// constants (the default), free-form Fortran in double precision, or C.
enum class StmtForm { fixed, f90, c };

struct State {
  explicit State(const Caps& c = kDefaultCaps);

  // ---- capacities in force (fixed for the run; the tables are sized by them)
  int NTERM;                 // terms
  int NTOT;                  // factor slots
  int NVAR;                  // variables
  int NINCH;                 // characters of one batch's lines
  int NINL;                  // lines of one batch
  int NLAB;                  // labels of one batch
  int NDER;                  // derivative entries
  int NTERMT, NTOTT;         // scratch stores: half of NTERM and NTOT
  int COEFMEM;               // MiB of zypbig's coefficient pool

  // ---- term store
  // (spare elements past the capacity: see newtrm and settop)
  CoefTable cf;              // coefficient (itn/itd, or tm)
  Table<int> itb;            // first factor slot of a term
  Table<int> ite;            // last factor slot of a term
  // ---- factor store: one factor var^exp a slot (variable 2 with
  // exponent 0 is the constant factor of a term without variables)
  Table<int> iexp;           // exponent of a slot
  Table<int> ivar;           // variable of a slot
  // ---- variable table (variable 1 the scratch result "?", 2 the first
  // name made, the truncation variable, then the others in the order met)
  Table<int> lpv;            // length of a name
  Table<int> ios;            // order position of a variable's sum (0: none)
  Table<int> iosi;           // variable at an order position; one spare for ns + 1
  Table<int> isb;            // first term of a variable's sum (0: none)
  Table<int> ise;            // last term of a variable's sum (0: none)
  Grid<char> pv;             // pv[v]: the NAMEL characters of a name, blank-padded
  // ---- derivative tables
  Grid<int> ider;            // ider[1..3][k]: entry k, d(ider[1])/d(ider[2]) = ider[3]
  Grid<int> idind;           // idind[slot][v]: v's entries, slots 1..NDIND, 0 ends them
  // ---- label table (labels of the current batch)
  Table<int> lablin;         // line of a label in the batch (-1: not defined)
  Table<int> lablen;         // length of a label's name
  Grid<char> labnam;         // labnam[k]: the NAMEL characters of a label's name
  // ---- line store and buffers
  Table<int> ilb;            // first character of a stored line in linch
  Table<int> ile;            // last character of a stored line in linch
  Table<char> linch;         // the characters of the batch's lines, back to back
  char alpha[63]{};          // character classes, alpha[1..62]
  char cline[NCOL + 1]{};    // cline[1..127]: the command, no comment, from column 1
  char cline0[NCOL + 1]{};   // the line for the echo and the fatal report
  // ---- scratch store (pack's copy of a sum, expnd's power table, the
  // power cache of subs); nothing in it outlives the routine that fills it
  Table<Coef> cft;           // coefficient of a scratch term
  Table<int> itbt;           // first scratch slot of a scratch term
  Table<int> itet;           // last scratch slot of a scratch term
  Table<int> iexpt;          // exponent of a scratch slot
  Table<int> ivart;          // variable of a scratch slot
  // ---- work areas
  KProd kp;                  // product record (see KProd)
  int itw = 0;               // factor top while a derivative term is built

  // ---- counters
  int nd = 0;                // derivative entries in ider
  int nv = 1;                // variables made
  int ns = 1;                // sums: order positions in use
  int np = 2;                // print level: 0 no print, 2 the echo, 3 the timing line
  int nt = 1;                // last term in use (store top)
  int line = 0;              // current input line of the batch
  int maxe = 9999;           // truncation order: highest power of variable 2 kept
  int maxnt = 0;             // high-water mark of nt
  int maxite = 0;            // high-water mark of itetop
  int nlines = 0;            // lines read in all batches
  int nb = 7;                // binomial series length: highest power of X formed
  int ndump = 0;             // not 0: a fatal report adds the dump
  int nlin = 0;              // lines of this batch
  int iret = 0;              // return line of a call (0: no call in this batch)
  int itetop = 1;            // last factor slot in use (store top)
  int nlab = 0;              // labels in the table
  int minios = 9999;         // lowest order position not packed (above ns: none)
  int newder = 1;            // not 0: the derivative index is out of date
  int64_t iclock = 0, iclock0 = 0;   // hundredths of a second since midnight

  // ---- private state of single commands, kept for the whole run
  double tprev = 0;          // monitor: previous clock reading in seconds
  int ntp = 0;               // monitor: nt at the previous dispatch
  int ntay = 1;              // Taylor order
  int tay0 = 0, tay1 = 0, tay2 = 0;  // numbers of A?0, A?1, A?2 (0: not yet)

  // ---- the outside world
  LineSource source;                 // the script; empty: the lines of `input`
  std::vector<std::string> input;    // lines of the script when there is no source
  size_t inpos = 0;                  // next line of `input` to read
  // Where the run is in the script as written: lines read so far, the
  // script line of the batch's first line, the columns the current
  // command line was moved left, and whether a batch is being read.
  int file_line = 0;
  int batch_first = 1;
  int shift = 0;
  bool reading = false;
  // Warnings (see Warning): given once per script line and tag.
  WarnMode warn_mode = WarnMode::on;
  WarningSink on_warning;            // may be empty
  std::vector<Warning> warnings;     // every warning given, in order
  std::set<std::pair<int, const char*>> warned;  // (line, tag) already given
  // A short hint for the summary of a fatal report raised while it is set
  // (for instance, the definition list that was never closed).
  std::string hint;
  std::string out;                   // output not yet handed to the sink
  OutputSink sink;                   // empty: the whole output stays in out
  ClockFn clock;
  CommandHook after_command;         // may be empty
  // Set to the script line of each command before it runs (may be null);
  // a signal handler reads it to say where a run was stopped.
  volatile std::sig_atomic_t* line_watch = nullptr;

  // ---- work memory of the fast product and ordering paths, each owned by
  // its layer and known only to it (algebra/fastmul.cpp, store/order.cpp),
  // made on first use and kept so that a call does not allocate anew. It
  // holds no data from one call to the next (the tables it keeps are empty,
  // or marked to be emptied by the next call that uses them), so a copy of
  // the State shares it safely.
  std::shared_ptr<void> mult_work;
  std::shared_ptr<void> order_work;
  bool fast_paths = true;  // false: term by term (RunOptions; tests compare the two)
  // Threads the large products may use (RunOptions::threads, at least 1).
  // The output is the same for every count.
  int threads = 1;
  // Pair products from which a product takes threads (0: the engine's own
  // bound); tests set 1 so that small products take threads as well.
  uint64_t thread_pairs = 0;
  // Products of at most this many pairs take the term-by-term loop, which
  // sets up nothing (the fast product's set-up costs some thousand
  // instructions); tests set 0 so that every product takes the fast path.
  uint64_t direct_pairs = 40;
  long long threaded = 0;  // products made on threads so far (shown nowhere)
  // Largest coefficient, in bits of numerator and denominator together,
  // that zypbig makes before it stops the run with WorkLimit (0: no
  // bound). Set only by callers that bound a run's work, e.g. fuzzing.
  size_t max_coef_bits = 0;

  // ---- exports beside the output (export/): each print command writes its
  // sum to every sink that is set, as JSON Lines, TeX displays or
  // expressions; empty sinks are not written. The form command writes
  // statements of stmt_form.
  OutputSink json_sink, tex_sink, expr_sink;
  StmtForm stmt_form = StmtForm::fixed;
  // nb_cut[v] not 0: the sum of v was made from a series power whose
  // binomial series stopped at nb while maxe kept higher powers, so it holds
  // fewer powers of the truncation variable than maxe says. Set by the
  // series power for its result, carried by compute to a result made from
  // such a sum, cleared when a sum is defined or deleted.
  Table<char> nb_cut{static_cast<size_t>(NVAR) + 2};

  // ---- zypbig: the pool of coefficients too large for a Coef, owned by
  // the run and known only to coef/ (empty in the other programs)
  std::shared_ptr<void> coef_pool;
};

// Thrown by bomb(): a fatal report to be written. It unwinds to the run
// entry, which writes the report from the State as the raiser left it
// (nothing on the way changes it). `tag` is the eight-character tag; a
// Bombed without one ends the run with no report (callers' hooks use it).
struct Bombed {
  int kind = 0;
  const char* tag = nullptr;
  int line = 0;       // the input line of the command that raised it
  int file_line = 0;  // the same line counted in the script as written
  int column = 0;     // its column in the script (0: not known)
};
// Thrown when the sink refuses output; the run ends at once.
struct OutputLost {};
// Thrown when a coefficient would outgrow the caller's bound
// (RunOptions::max_coef_bits); the run ends at once, with no report.
struct WorkLimit {};

// How a run is set up beyond its input text and clock.
struct RunOptions {
  Caps caps = kDefaultCaps;
  CommandHook after_command;         // may be empty
  OutputSink sink;                   // empty: the output is returned in out
  volatile std::sig_atomic_t* line_watch = nullptr;
  size_t max_coef_bits = 0;          // see State::max_coef_bits
  bool fast_paths = true;            // see State::fast_paths
  int threads = 0;                   // see State::threads; 0: the cores the
                                     // process may run on (its CPU affinity)
  uint64_t thread_pairs = 0;         // see State::thread_pairs
  LineSource source;                 // empty: the input text is the script
  WarnMode warnings = WarnMode::on;  // strict: a warning ends the run
  WarningSink on_warning;            // called as each warning is given
  // Exports (see State): each sink that is set takes its export.
  OutputSink json_sink, tex_sink, expr_sink;
  StmtForm statements = StmtForm::fixed;
  // Called once the State is built and set up (before the banner), and
  // once more when the run has ended, before the State is destroyed (also
  // after a fatal report or lost output): callers read the store there.
  std::function<void(State&)> on_start;
  std::function<void(State&)> on_end;
};

// Outcome of one run.
struct RunResult {
  std::string out;  // the whole output (without a sink), else empty
  int status = 0;   // 0 normal end, 1 after a fatal report, 2 output lost,
                    // 3 stopped at the caller's coefficient bound
  // After a fatal report: its kind, its tag (eight characters) and the
  // input line it names.
  int kind = 0;
  std::string tag;
  int line = 0;
  // Where that is in the script as written (column 0: not known), and a
  // hint for the user when the run had one.
  int file_line = 0;
  int column = 0;
  std::string hint;
  // Every warning given, in the order given (also with a fatal report).
  std::vector<Warning> warnings;
};

}  // namespace zyp
