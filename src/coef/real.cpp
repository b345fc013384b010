// Placeholders until the routines of this area land; each ends the run.
#include "driver/zyp.h"


namespace zyp {

Coef coef_int(long long k) {
  throw Bombed{};
}

Coef coef_zero() {
  throw Bombed{};
}

Coef coef_one() {
  throw Bombed{};
}

Coef coef_mul(State& S, Coef a, Coef b, const char* oftag) {
  bomb(S, 3, " notyet ");
}

Coef coef_add(State& S, Coef a, Coef b, const char* oftag) {
  bomb(S, 3, " notyet ");
}

Coef coef_div(State& S, Coef a, Coef b) {
  bomb(S, 3, " notyet ");
}

Coef coef_scale(State& S, Coef c, Coef f) {
  bomb(S, 3, " notyet ");
}

Coef coef_neg(State& S, Coef a) {
  bomb(S, 3, " notyet ");
}

bool coef_zero_order(Coef a) {
  throw Bombed{};
}

bool coef_zero_pack(Coef a) {
  throw Bombed{};
}

bool coef_is_zero(Coef a) {
  throw Bombed{};
}

bool coef_is_one(Coef a) {
  throw Bombed{};
}

bool coef_eq_if(Coef a, Coef b) {
  throw Bombed{};
}

int coef_cmp(Coef a, Coef b) {
  throw Bombed{};
}

Coef coef_recip(State& S, Coef a) {
  bomb(S, 3, " notyet ");
}

Coef coef_powmul(State& S, Coef c, Coef x, int e, const char* zerotag) {
  bomb(S, 3, " notyet ");
}

Coef coef_binom_step(State& S, Coef c, Coef p, int k) {
  bomb(S, 3, " notyet ");
}

Coef coef_minus_one(State& S, Coef p) {
  bomb(S, 3, " notyet ");
}

bool coef_binom_done(Coef p) {
  throw Bombed{};
}

int coef_exponent(State& S, Coef a) {
  bomb(S, 3, " notyet ");
}

bool coef_term_number(Coef a, int& k) {
  throw Bombed{};
}

void coef_bad_term_line(State& S, Coef a, const char* name, int len) {
  bomb(S, 3, " notyet ");
}

int coef_diff_order(State& S, Coef a) {
  bomb(S, 3, " notyet ");
}

std::string coef_print_field(State& S, int i) {
  bomb(S, 3, " notyet ");
}

std::string coef_stmt_text(State& S, int i) {
  bomb(S, 3, " notyet ");
}

std::string coef_dump_group(const State& S, int i) {
  throw Bombed{};
}

int rdcoef(State& S, int start, Coef& c) {
  bomb(S, 3, " notyet ");
}

const char* const kDumpHeading = "";

}  // namespace zyp
