/*
 * Writes a random command script as text, steered by one seeded number stream. The script entry
 * lays down a preamble with the constants later commands name, then draws weighted commands that
 * append lines to one output string. Names that hold a sum are recorded as they are defined, and
 * operands are drawn from that record, so a definition must be written and recorded before its
 * name can be picked. Every choice advances the same random state, so adding or removing a draw
 * changes what follows it for a given seed.
 */
#include "gen.h"

#include <algorithm>
#include <vector>

namespace zypgen {

// The state only steps by an odd constant, with unsigned wraparound, so it passes through all
// 64-bit values before repeating; the mixing works on a copy and never feeds back.
uint64_t Rng::next() {
  uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
// n must be positive: zero would divide by zero. The remainder is taken unsigned, so the result is
// not negative.
int Rng::below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
// Both ends are included: range(-9, 9) draws below(19), 0 to 18, and shifts it to -9 to 9.
int Rng::range(int lo, int hi) { return lo + below(hi - lo + 1); }
bool Rng::chance(int percent) { return below(100) < percent; }

namespace {

// Variables in order: e is the truncation variable; u is a function of t
// (its derivatives are declared), the others plain symbols.
const char* const kSymbols[] = {"t", "x", "y", "u"};
// Targets and deletions are drawn from these names alone, so one, two and lim are never picked for
// either. The draws use a literal 8, which must match this count.
const char* const kSums[] = {"s1", "s2", "s3", "s4", "s5", "r1", "r2", "r3"};
const char* const kDecimals[] = {"0.5", "-0.25", "1.5", "0.1", "-0.3", "2.25",
                                 "0.125", "-1.75", "0.2", "3.5"};

class Gen {
 public:
  explicit Gen(uint64_t seed) : r_(seed) {}
  std::string script();

 private:
  Rng r_;
  std::string out_;
  // Holds no duplicates, and must not be empty when any_sum() draws from it.
  std::vector<std::string> sums_;   // names that hold a sum now
  // Mirrors the last maxe line written, because divide() chooses its divisor form by it.
  int maxe_ = 3;
  // The first two restart with each batch; label_no_ runs on, shared by loops and procedures, so a
  // number is not reused within a script.
  int batch_lines_ = 0, batch_labels_ = 0, label_no_ = 0;
  // Each entry is a procedure name with the two operands its body reads, so a later call or
  // deletion can be checked against them.
  std::vector<std::pair<std::string, std::vector<std::string>>> procs_;  // of the batch

  void line(const std::string& l) {
    out_ += l + "\n";
    ++batch_lines_;
  }
  bool has(const std::string& n) const {
    return std::find(sums_.begin(), sums_.end(), n) != sums_.end();
  }
  void holds(const std::string& n) {
    if (!has(n)) sums_.push_back(n);
  }
  void drop(const std::string& n) { sums_.erase(std::remove(sums_.begin(), sums_.end(), n), sums_.end()); }
  std::string any_sum() { return sums_[static_cast<size_t>(r_.below(static_cast<int>(sums_.size())))]; }
  std::string target() { return kSums[r_.below(8)]; }
  std::string symbol() { return kSymbols[r_.below(4)]; }

  std::string coef();
  std::string factor(const std::string& v, int e);
  std::string term(bool with_e, bool negative);
  void def_sum(const std::string& name, int terms);
  void maybe_print(const std::string& n, int percent = 70);
  void command();
  void compute();
  void divide();
  void power();
  void derivative();
  void taylor();
  void substitute();
  void extract();
  void test();
  void loop();
  void proc();
  void new_batch();
};

std::string Gen::coef() {
  if (r_.chance(35)) return kDecimals[r_.below(10)];
  int c = r_.range(-9, 9);
  // A zero coefficient is never written; 7 takes its place.
  if (c == 0) c = 7;
  return std::to_string(c);
}

// The exponent forms of the language: x^2, x**2, x-2, x+2, x (power 1).
std::string Gen::factor(const std::string& v, int e) {
  if (e == 1 && r_.chance(70)) return v;
  switch (r_.below(4)) {
    case 0: return v + "**" + std::to_string(e);
    // The sign itself marks the power here, so the magnitude follows it: -2 gives x-2 and 2 gives
    // x+2.
    case 1: return v + (e < 0 ? "-" : "+") + std::to_string(e < 0 ? -e : e);
    default: return v + "^" + std::to_string(e);
  }
}

std::string Gen::term(bool with_e, bool negative) {
  std::string t;
  if (!r_.chance(15)) t = coef();
  if (with_e && r_.chance(50)) t += (t.empty() ? "" : " ") + factor("e", r_.range(1, 2));
  for (const char* s : kSymbols)
    if (r_.chance(35)) {
      int e = r_.range(negative ? -2 : 1, 3);
      // Only the negative range, -2 to 3, can draw 0; it becomes power 1.
      if (e == 0) e = 1;
      t += (t.empty() ? "" : " ") + factor(s, e);
    }
  // A term with nothing chosen falls back to a coefficient, since an empty line would end a list
  // definition early.
  return t.empty() ? coef() : t;
}

// The list form (term lines, a blank line) or the one-term form.
void Gen::def_sum(const std::string& name, int terms) {
  if (terms == 1 && r_.chance(60)) {
    line("def " + name + " = " + term(true, true));
  } else {
    line("def " + name);
    for (int i = 0; i < terms; ++i) line(term(true, r_.chance(30)));
    line("");
  }
  holds(name);
}

void Gen::maybe_print(const std::string& n, int percent) {
  if (r_.chance(percent)) line((r_.chance(85) ? "print " : "form ") + n);
}

void Gen::compute() {
  // Operands are drawn before the target is recorded, so a name without a sum cannot appear in its
  // own first definition.
  const std::string a = any_sum(), b = any_sum(), t = target();
  const char* ops[] = {" + ", " - ", " * ", "+", "*"};
  if (r_.chance(15)) line("compute " + t + " = " + a);
  else line((r_.chance(70) ? "compute " : "com ") + t + " = " + a + ops[r_.below(5)] + b);
  holds(t);
  maybe_print(t);
}

// A one-term divisor, or a series divisor (its first term free of e)
// while maxe is at most 2.
void Gen::divide() {
  if (maxe_ <= 2 && r_.chance(50)) {
    line("def d1");
    line(r_.chance(50) ? coef() : coef() + " x");
    for (int i = r_.range(1, 2); i > 0; --i) line(coef() + " " + factor("e", r_.range(1, 2)) + (r_.chance(40) ? " y" : ""));
    line("");
  } else {
    // Setting the low bit makes the power odd and so never zero: -2 and -1 give -1, 0 and 1 give
    // 1, 2 and 3 give 3.
    line("def d1 = " + coef() + " " + factor(symbol(), r_.range(-2, 3) | 1));
  }
  holds("d1");
  const std::string t = target();
  line("compute " + t + " = " + (r_.chance(50) ? any_sum() : std::string("one")) + " / d1");
  holds(t);
  maybe_print(t, 90);
}

// A binomial series: the base is 1 plus terms with e.
void Gen::power() {
  line("def b1");
  line("1");
  for (int i = r_.range(1, 3); i > 0; --i) line(coef() + " " + factor("e", r_.range(1, 2)) + (r_.chance(50) ? " " + symbol() : ""));
  line("");
  const char* pw[] = {"2", "3", "-1", "0.5", "-0.5", "4", "1.5", "0"};
  line(std::string("def p1 = ") + pw[r_.below(8)]);
  if (r_.chance(20)) line("nb = " + std::to_string(r_.range(1, 7)));
  const std::string t = target();
  line("compute " + t + " = b1 " + (r_.chance(50) ? "^" : "**") + " p1");
  holds("b1");
  holds("p1");
  holds(t);
  maybe_print(t, 90);
}

void Gen::derivative() {
  const std::string a = any_sum(), t = target();
  // symbol() can return t as well, so t comes up about 70 percent of the time.
  const std::string v = r_.chance(60) ? "t" : symbol();
  std::string l = (r_.chance(70) ? "di " : "differentiate ") + t + " = d" + a + "/d" + v;
  if (r_.chance(25)) l += " = " + std::to_string(r_.range(1, 3));
  else if (r_.chance(10)) l += " = two";
  line(l);
  holds(t);
  maybe_print(t, 85);
}

void Gen::taylor() {
  if (r_.chance(40)) line("taylor = " + std::to_string(r_.range(1, 3)));
  const std::string s = target();
  def_sum(s, r_.range(1, 3));
  line((r_.chance(70) ? "taylor " : "taylor* ") + s + " in " + (r_.chance(80) ? "t" : "t*x"));
  maybe_print(s, 90);
}

void Gen::substitute() {
  const std::string f = any_sum();
  switch (r_.below(4)) {
    case 0: {
      const char* nums[] = {"0.5", "2", "-1", "3", "0.25", "0", "1.5"};
      line(std::string("s ") + nums[r_.below(7)] + " for " + symbol() + " in " + f);
      break;
    }
    case 1: line("s " + symbol() + " for " + symbol() + " in " + f); break;
    case 2: {
      const std::string g = any_sum();
      // Substituting a sum into itself is skipped, and this command then writes nothing.
      if (g == f) return;
      line("s " + g + " for " + symbol() + " in " + f);
      break;
    }
    default:
      line("def q1 = " + factor(symbol(), r_.range(1, 2)) + (r_.chance(50) ? " " + symbol() : ""));
      holds("q1");
      line("s " + (r_.chance(60) ? symbol() : any_sum()) + " for q1 in " + f);
  }
  maybe_print(f, 85);
}

void Gen::extract() {
  const std::string z = any_sum(), w = target();
  switch (r_.below(4)) {
    case 0: line("ex " + w + " = term one of " + z); break;
    case 1: line("ex3 " + w + " = term one of " + z); break;
    case 2: line("ex " + w + " = terms 1-" + std::to_string(r_.range(1, 3)) + " of " + z); break;
    default:
      line("count n1 = " + z);
      holds("n1");
      maybe_print("n1", 60);
      // The extraction runs only if the count reaches two, so w cannot be recorded as holding a
      // sum on the strength of this line.
      line("if n1 .ge. two ex " + w + " = term two of " + z);
      if (!has(w)) return;  // may stay without a sum
  }
  holds(w);
  maybe_print(w, 85);
}

void Gen::test() {
  const char* ops[] = {".eq.", ".ne.", ".lt.", ".le.", ".gt.", ".ge."};
  const std::string a = any_sum(), b = any_sum();
  line("if " + a + " " + ops[r_.below(6)] + " " + b + " print " + (r_.chance(50) ? a : b));
}

// A counted loop: label, body, a test that jumps back.
void Gen::loop() {
  const std::string l = "l" + std::to_string(++label_no_);
  ++batch_labels_;
  const std::string acc = target();
  line("def i1 = 0");
  line("def " + acc + " = " + term(true, false));
  line("label " + l);
  line("compute i1 = i1 + one");
  line("compute " + acc + " = " + acc + (r_.chance(50) ? " + " : " - ") + any_sum());
  if (r_.chance(50)) line("print " + acc);
  // i1 is raised before the test, so with lim = 3 the test sees 1, 2 and 3 and the body runs three
  // times.
  line("if i1 .lt. lim goto " + l);
  holds("i1");
  holds(acc);
  maybe_print(acc, 80);
}

void Gen::proc() {
  const std::string p = "p" + std::to_string(++label_no_);
  ++batch_labels_;
  const std::string a = any_sum(), b = any_sum(), t = target();
  line("proc " + p);
  line("compute " + t + " = " + a + (r_.chance(50) ? " * " : " + ") + b);
  line("print " + t);
  line("ret");
  procs_.push_back({p, {a, b}});
  // The immediate call runs the body, which is what lets t be recorded as holding a sum.
  line("call " + p);
  holds(t);
}

void Gen::new_batch() {
  line(r_.chance(50) ? "flush" : "flu");
  // Reset after the flush line is written, since line() counts that line too. Recorded sums stay
  // usable in the next batch.
  batch_lines_ = batch_labels_ = 0;
  procs_.clear();
}

void Gen::command() {
  // One draw is compared with rising limits, so the gaps between them are the weights. A branch
  // whose extra condition fails passes the draw on: k = 80 with six labels skips loop() and
  // proc(), then calls a known procedure or, if there is none, takes the np branch.
  const int k = r_.below(100);
  if (k < 14) def_sum(target(), r_.range(1, 4));
  else if (k < 38) compute();
  else if (k < 43) divide();
  else if (k < 48) power();
  else if (k < 56) derivative();
  else if (k < 61) taylor();
  else if (k < 71) substitute();
  else if (k < 76) extract();
  else if (k < 79) test();
  else if (k < 83 && batch_labels_ < 6) loop();
  else if (k < 86 && batch_labels_ < 6) proc();
  else if (k < 88 && !procs_.empty()) {
    const auto& pr = procs_[static_cast<size_t>(r_.below(static_cast<int>(procs_.size())))];
    if (has(pr.second[0]) && has(pr.second[1])) line("call " + pr.first);
  } else if (k < 90) {
    const int np = r_.below(4);
    line("np = " + std::to_string(np));
    compute();
    // The changed np covers just the one compute and its optional print.
    line("np = 2");
  } else if (k < 92) {
    maxe_ = r_.range(1, 4);
    line("maxe = " + std::to_string(maxe_));
  } else if (k < 94 && sums_.size() > 6) {
    const std::string n = kSums[r_.below(8)];
    if (!has(n)) return;
    line("del " + n);
    drop(n);
    // A procedure that uses the deleted sum is forgotten, and with it the
    // rest (clearing ends the loop before the vector is read again).
    for (const auto& pr : procs_)
      if (pr.second[0] == n || pr.second[1] == n) {
        procs_.clear();
        break;
      }
  } else if (k < 95) {
    if (r_.chance(50)) line("dump");
    else line(std::string("the derivative of ud wrt t is ") + (r_.chance(50) ? "0" : "udd"));
  } else if (k < 98) {
    new_batch();
  } else {
    line("print " + any_sum());
  }
}

std::string Gen::script() {
  line("* generated script");
  if (r_.chance(20)) {
    for (const char* l : {"order", "e", "t", "x", "y", ""}) line(l);
  } else {
    line("order e t x y");
  }
  if (r_.chance(10)) line("ndump = 1");
  maxe_ = r_.range(1, 4);
  line("maxe = " + std::to_string(maxe_));
  line("the derivative of u wrt t is ud");
  if (r_.chance(50)) line("the derivative of ud wrt t is udd");
  // These three come before any command because divide(), derivative(), extract() and loop() write
  // their names literally.
  line("def one = 1");
  line("def two = 2");
  line("def lim = " + std::to_string(r_.range(2, 4)));
  holds("one");
  holds("two");
  holds("lim");
  def_sum("s1", r_.range(1, 4));
  def_sum("s2", r_.range(1, 4));
  for (int n = r_.range(8, 30); n > 0; --n) {
    command();
    // Tested between commands, so a loop or procedure is never split across batches; a batch can
    // pass 120 lines by the length of its last command.
    if (batch_lines_ > 120) new_batch();
  }
  if (r_.chance(10)) line("end");
  line("end input");
  return out_;
}

}  // namespace

// Each call builds a fresh Gen, since script() appends to its output without clearing it.
std::string make_script(uint64_t seed) { return Gen(seed).script(); }

}  // namespace zypgen
