// Term and factor store: moving and copying terms, packing, the sum
// registry, canonical order and the store check.
#pragma once

#include <string>

#include "driver/state.h"

namespace zyp {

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

// A fast path that may meet a fatal report (a coefficient operation ends
// the run) runs as a trial: the output stays in S.out meanwhile (the sink
// is set aside), and undo() takes back what a report wrote, so that the
// term-by-term algorithm can run instead and report in its own state.
class Trial {
 public:
  explicit Trial(State& S);
  ~Trial();
  Trial(const Trial&) = delete;
  Trial& operator=(const Trial&) = delete;
  void undo();  // after catching Bombed

 private:
  State& S_;
  size_t out0_;
  int64_t clock0_;
  int kind0_;
  const char* tag0_;
  OutputSink sink_;
};

}  // namespace zyp
