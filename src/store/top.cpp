// The store tops: nt (the last term in use) and itetop (the last factor
// slot in use) are written here and in the compaction only. Taking a term
// or slots checks the capacity; a mark and its release set aside what a
// command builds for a moment (work terms, a discarded term).
#include "driver/driver.h"
#include "store/store.h"

namespace zyp {

// The store arrays carry a few spare elements past their capacity, so the
// tops may stand one past it while the report (and its dump) is written;
// no caller writes there, since the report never returns.
void newtrm(State& S) {
  S.nt += 1;
  if (S.nt > S.maxnt) S.maxnt = S.nt;
  if (S.maxnt > S.NTERM) bomb(S, 4, tag::NTERM);
}

void settop(State& S, int p) {
  if (p < 0 || p > S.NTOT + 1) p = S.NTOT + 1;
  S.itetop = p;
  S.ite[S.nt] = p;
  if (p > S.maxite) S.maxite = p;
  if (S.maxite > S.NTOT) bomb(S, 4, tag::NTOT);
}

StoreMark mark(const State& S) { return {S.nt, S.itetop}; }

void release(State& S, StoreMark m) {
  S.nt = m.nt;
  S.itetop = m.itetop;
}

void droptrm(State& S, int top) {
  S.nt -= 1;
  S.itetop = top;
}

void settops(State& S, int nt, int itetop) {
  S.nt = nt;
  S.itetop = itetop;
}

}  // namespace zyp
