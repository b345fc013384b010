// Hand-made stores for the store, order and sum tests: a fresh State in its
// start-up condition, variables entered by name, terms appended at the top,
// and a readable text of a sum for comparisons in both builds.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "algebra/algebra.h"
#include "read/read.h"
#include "driver/driver.h"
#include "monitor/monitor.h"
#include "store/store.h"
#include "support.h"

namespace storetest {

using zyp::Coef;
using zyp::State;

// Fraction n/d exactly as given (not reduced); the real build holds n/d.
template <class C = Coef>
C make_coef(int n, int d) {
  C c;
  if constexpr (requires { c.d; }) {
    c.n = n;
    c.d = d;
  } else {
    c.x = static_cast<double>(n) / d;
  }
  return c;
}
inline Coef q(int n, int d = 1) { return make_coef<Coef>(n, d); }

// Text of a coefficient: "n" or "n/d" (the real build finds the fraction
// with the smallest denominator up to 720), "0/0" for the start-up term.
template <class C = Coef>
std::string coef_text(C c) {
  if constexpr (requires { c.d; }) {
    if (c.d == 1) return std::to_string(c.n);
    return std::to_string(c.n) + "/" + std::to_string(c.d);
  } else {
    for (int d = 1; d <= 720; ++d) {
      double n = c.x * d;
      if (std::fabs(n - std::round(n)) < 1e-9) {
        long long k = std::llround(n);
        return d == 1 ? std::to_string(k) : std::to_string(k) + "/" + std::to_string(d);
      }
    }
    return std::to_string(c.x);
  }
}
inline std::string ctext(Coef c) { return coef_text<Coef>(c); }

inline std::unique_ptr<State> fresh() { return zyptest::fresh_state(); }

// Enters a variable name (no lookup: tests name each variable once).
inline int var(State& S, const char* name) {
  int v = ++S.nv;
  S.lpv[v] = static_cast<int>(std::strlen(name));
  std::memset(S.pv[v], ' ', zyp::NAMEL);
  std::memcpy(S.pv[v], name, S.lpv[v]);
  return v;
}

// A fresh store with e (the truncation variable), x, y, z as 2..5.
struct Vars {
  std::unique_ptr<State> S = fresh();
  int e = var(*S, "e"), x = var(*S, "x"), y = var(*S, "y"), z = var(*S, "z");
};

using Factors = std::initializer_list<std::pair<int, int>>;

// Appends one term at the top; no factors gives the constant factor.
inline int term(State& S, Coef c, Factors f) {
  const int top = S.itetop;
  zyp::newtrm(S);
  S.cf[S.nt] = c;
  S.itb[S.nt] = top + 1;
  int k = top;
  for (auto [v, e] : f) {
    ++k;
    zyp::slotcheck(S, k);
    S.ivar[k] = v;
    S.iexp[k] = e;
  }
  if (k == top) {
    k = top + 1;
    zyp::slotcheck(S, k);
    S.ivar[k] = 2;
    S.iexp[k] = 0;
  }
  zyp::settop(S, k);
  return S.nt;
}

struct T {
  Coef c;
  Factors f;
};

// Appends the terms at the top and returns their range.
inline std::pair<int, int> terms(State& S, std::initializer_list<T> ts) {
  int first = S.nt + 1;
  for (const T& t : ts) term(S, t.c, t.f);
  return {first, S.nt};
}

// Registers the terms as the sum of v (as given, no ordering).
inline void define(State& S, int v, std::initializer_list<T> ts) {
  auto [first, last] = terms(S, ts);
  zyp::defsum(S, v, first, last);
}

// Text of one term: coefficient and its factor slots, "3 x^2 y^-1", or
// "3 e^0" for the constant factor.
inline std::string ttext(const State& S, int t) {
  std::string s = ctext(S.cf[t]);
  for (int k = S.itb[t]; k <= S.ite[t]; ++k) {
    s += ' ';
    s.append(S.pv[S.ivar[k]], static_cast<size_t>(S.lpv[S.ivar[k]]));
    if (S.iexp[k] != 1) s += "^" + std::to_string(S.iexp[k]);
  }
  return s;
}

// Text of a term range, terms joined by " + ".
inline std::string rtext(const State& S, int first, int last) {
  std::string s;
  for (int t = first; t <= last; ++t) {
    if (t > first) s += " + ";
    s += ttext(S, t);
  }
  return s;
}

inline std::string stext(const State& S, int v) {
  if (S.isb[v] == 0) return "<none>";
  return rtext(S, S.isb[v], S.ise[v]);
}

// Runs f, which must end the run with a fatal report carrying `tag`.
template <class F>
::testing::AssertionResult bombs_with(State& S, const char* tag, F&& f) {
  (void)S;
  try {
    f();
  } catch (const zyp::Bombed& b) {
    if (b.tag != nullptr && std::string(b.tag, 8) == std::string(tag, 8))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "report [" << (b.tag ? std::string(b.tag, 8) : "") << "], not [" << tag << "]";
  }
  return ::testing::AssertionFailure() << "no fatal report";
}

// The number of the variable called `name`, or 0.
inline int find_var(const State& S, const std::string& name) {
  for (int v = 1; v <= S.nv; ++v)
    if (S.lpv[v] == static_cast<int>(name.size()) &&
        std::memcmp(S.pv[v], name.data(), name.size()) == 0)
      return v;
  return 0;
}

struct Seen {
  zyp::RunResult r;
  std::string sum;     // text of the watched sum after the last command
  std::string fault;   // first failed store check
};

// Runs a script and keeps the text of variable `name` after every command.
inline Seen run_watch(const std::string& script, const std::string& name) {
  Seen s;
  s.r = zyp::run(script, zyptest::fixed_clock, [&](State& S) {
    const int v = find_var(S, name);
    s.sum = v == 0 ? "<no name>" : stext(S, v);
    std::string f = zyp::check_store(S);
    if (!f.empty() && s.fault.empty()) s.fault = f;
  });
  return s;
}

}  // namespace storetest
