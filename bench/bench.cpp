// Cost of the store's common cases against their worst cases, and how each
// grows when the size doubles. Prints ratios only (no pass or fail): a
// linear case grows about 2x per doubling, a quadratic one about 4x; the
// common cases (a product built in order, ordering a sum that is nearly in
// order, packing after a change to the last sum, adding two sums run by run)
// must stay linear.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "algebra/algebra.h"
#include "read/read.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "monitor/monitor.h"
#include "store/store.h"

namespace {

using zyp::State;

zyp::DateTime no_clock() { return {}; }

// The start-up condition of a run with the variables e (2), x (3), y (4)
// and further plain variables up to `nvars`.
std::unique_ptr<State> startup(int nvars) {
  auto S = std::make_unique<State>();
  S->clock = no_clock;
  S->ios[1] = S->iosi[1] = S->isb[1] = S->ise[1] = 1;
  S->lpv[1] = 1;
  std::memset(S->pv[1], ' ', zyp::NAMEL);
  S->pv[1][0] = '?';
  S->itb[1] = S->ite[1] = 1;
  S->ivar[1] = 2;
  S->iexp[1] = 1;
  for (int v = 2; v <= nvars; ++v) {
    S->nv = v;
    S->lpv[v] = 1;
    std::memset(S->pv[v], ' ', zyp::NAMEL);
    S->pv[v][0] = 'a';
  }
  return S;
}

// Appends c * x^i * y^j at the top (a zero power is left out).
void term(State& S, int c, int i, int j) {
  const int top = S.itetop;
  zyp::newtrm(S);
  S.cf[S.nt] = zyp::coef_int(c);
  S.itb[S.nt] = top + 1;
  int k = top;
  if (i != 0) {
    ++k;
    S.ivar[k] = 3;
    S.iexp[k] = i;
  }
  if (j != 0) {
    ++k;
    S.ivar[k] = 4;
    S.iexp[k] = j;
  }
  if (k == top) {
    ++k;
    S.ivar[k] = 2;
    S.iexp[k] = 0;
  }
  zyp::settop(S, k);
}

// Sum of v: the powers x^p(0) .. x^p(n-1).
void define(State& S, int v, int n, const std::function<int(int)>& p) {
  const int first = S.nt + 1;
  for (int i = 0; i < n; ++i) term(S, 1 + i % 5, p(i), 0);
  zyp::defsum(S, v, first, S.nt);
}

// Mean seconds of `op` over repeated runs on copies of `base`.
double timed(const State& base, const std::function<void(State&)>& op) {
  using clk = std::chrono::steady_clock;
  auto S = std::make_unique<State>();
  double total = 0;
  int reps = 0;
  while (total < 0.05 || reps < 3) {
    *S = base;
    const auto t0 = clk::now();
    op(*S);
    total += std::chrono::duration<double>(clk::now() - t0).count();
    ++reps;
  }
  return total / reps;
}

struct Scenario {
  const char* name;
  const char* common;
  const char* worst;
  // Builds the store for size n and the operation; `worst` picks the case.
  std::function<double(int n, bool worst)> cost;
  int n;
};

// mult of an n-term sum by the constant 1: ascending operand vs descending.
double product(int n, bool worst) {
  auto S = startup(5);
  define(*S, 3, n, [&](int i) { return worst ? n - i : i + 1; });
  define(*S, 4, 1, [](int) { return 0; });
  return timed(*S, [](State& R) {
    R.kp = {};
    zyp::mult(R, R.isb[3], R.ise[3], R.isb[4], R.ise[4]);
  });
}

// order of an n-term sum: adjacent pairs swapped vs fully reversed.
double ordering(int n, bool worst) {
  auto S = startup(5);
  define(*S, 1, n, [&](int i) { return worst ? n - i : (i ^ 1) + 1; });
  return timed(*S, [](State& R) { zyp::order(R, 1); });
}

// pack of n sums of 20 terms after a change to the last vs the first sum.
double packing(int n, bool worst) {
  auto S = startup(n + 5);
  for (int s = 0; s < n; ++s) define(*S, 5 + s, 20, [](int i) { return i + 1; });
  return timed(*S, [worst](State& R) {
    R.minios = worst ? 2 : R.ns;
    zyp::pack(R);
  });
}

// addsum of two n-term sums: B after all of A (two runs) vs alternating.
double adding(int n, bool worst) {
  auto S = startup(6);
  define(*S, 3, n, [&](int i) { return worst ? 2 * i + 1 : i + 1; });
  define(*S, 4, n, [&](int i) { return worst ? 2 * i + 2 : n + i + 1; });
  return timed(*S, [](State& R) { zyp::addsum(R, 3, 4, zyp::coef_one(), 5); });
}

}  // namespace

int main() {
  const Scenario all[] = {
      {"product (mult)", "built in order", "built in reverse", product, 500},
      {"order", "nearly in order", "reversed", ordering, 600},
      {"pack", "last sum changed", "first sum changed", packing, 50},
      {"addsum", "two runs", "alternating terms", adding, 300},
  };
  std::printf("%-16s %-20s %9s   %-20s %9s   %11s\n", "operation", "common case",
              "growth", "worst case", "growth", "worst/common");
  for (const Scenario& s : all) {
    try {
      const double c1 = s.cost(s.n, false), c2 = s.cost(2 * s.n, false);
      const double w1 = s.cost(s.n, true), w2 = s.cost(2 * s.n, true);
      std::printf("%-16s %-20s %8.2fx   %-20s %8.2fx   %10.1fx\n", s.name, s.common,
                  c2 / c1, s.worst, w2 / w1, w2 / c2);
    } catch (const zyp::Bombed&) {
      std::printf("%-16s fatal report while building the case\n", s.name);
    }
  }
  std::printf("(growth: cost at size 2n over cost at n; size n = %d, %d, %d sums, %d)\n",
              all[0].n, all[1].n, all[2].n, all[3].n);
  return 0;
}
