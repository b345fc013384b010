// Exports beside the output: a printed sum as a JSON Lines object, a TeX
// display or a `name = expression;` line, each to its own sink (State's
// json_sink, tex_sink, expr_sink), and the form command's statements as
// free-form Fortran or C. They read the store and leave it as it is; they
// have no exponent or length limits and end nothing: a sink that refuses
// its text throws OutputLost.
#pragma once

#include <string>
#include <string_view>

#include "driver/state.h"

namespace zyp {

// The sum of v (whatever the print level) to every export sink that is set:
// one JSON object (also for a variable without a sum), one TeX display and
// one expression line (neither for a variable without a sum).
void export_print(State& S, int v);
// The last JSON object: how the run ended ("normal", "fatal" with the
// report's tag, kind, line and column, "output lost", "work limit").
void export_end(State& S, const RunResult& r);
// The sum of v as assignment statements of S.stmt_form (f90 or c; fixed is
// output/'s statements), nothing at np = 0 or when v has no sum.
void export_statements(State& S, int v);

// Where a name is written; each has its own rules for names (see
// target_name).
enum class NameTarget { expr, fortran, c };
// The name of variable v as `target` writes it: the name itself when it is
// made of letters and digits and clashes with nothing of the target (a
// reserved name, or for Fortran a lower-numbered name that differs only in
// case); else the name with every other character written as "_", then
// "_" and the variable number (x.1 as variable 7: x_1_7).
std::string target_name(const State& S, int v, NameTarget target);
// The double nearest to num/den (decimal digits, den not zero), ties to
// even; infinity when it lies beyond the largest double.
double fraction_double(std::string_view num, std::string_view den);

}  // namespace zyp
