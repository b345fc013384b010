// What the exports share: the factors and coefficient of a term as the
// targets need them, number texts and the hand-over to a sink.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/state.h"
#include "export/export.h"

namespace zyp {

struct Factor {
  int var = 0;
  int exp = 0;
};
// The factors of term t in the term's order: the constant factor (an
// exponent of 0) left out, a variable met twice taken once with the sum of
// its exponents.
std::vector<Factor> factors_of(const State& S, int t);
// The exponent of the truncation variable (variable 2) in term t.
int truncation_power(const State& S, int t);

// A coefficient as the exports write it. The exact programs: the sign and
// the decimal digits of numerator and denominator (den empty: 1). zypreal:
// the value print shows (the value within noise of a multiple of 1/64 as
// that multiple), read without changing the store.
struct CoefValue {
  bool neg = false;
  std::string num, den;
  double x = 0.0;
  bool unit() const;  // plus or minus one
};
CoefValue coef_value(State& S, int t);

// The shortest text that reads back as x ("0.5", "1e-05", "2"); "inf",
// "-inf" and "nan" for the values that are not numbers.
std::string shortest(double x);
// x with 17 significant digits, always with a point or an exponent.
std::string digits17(double x);

// The name of v as it stands.
// The script line of the command being run.
int command_line(const State& S);
// Hands `text` to `sink`; OutputLost when it is refused.
void put(const OutputSink& sink, std::string_view text);

// The three exports of a printed sum (export_print calls those whose sink
// is set; tex and expr only for a variable that has a sum).
void export_json(State& S, int v);
void export_tex(State& S, int v);
void export_expr(State& S, int v);

// The names of one export call, made once per variable (target_name).
class Names {
 public:
  Names(const State& S, NameTarget t) : S_(S), t_(t) {}
  // By value: a later call may grow the table the names are kept in.
  std::string operator()(int v);

 private:
  const State& S_;
  NameTarget t_;
  std::vector<std::string> made_;
};

}  // namespace zyp
