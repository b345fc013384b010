// Term and factor store: moving and copying terms, packing, the sum
// registry, canonical order and the store check.
#pragma once

#include <string>

#include "driver/state.h"

namespace zyp {

// ---- the store tops (store/top.cpp)
// Takes term nt + 1: nt and maxnt grow ("NTERM" past the capacity).
void newtrm(State& S);
// itetop := ite(nt) := p, maxite follows ("NTOT" past the capacity).
void settop(State& S, int p);
// Call before writing factor slot k above the top: a slot beyond NTOT ends
// the run with the NTOT report before anything is written there.
inline void slotcheck(State& S, int k) {
  if (k > S.NTOT) settop(S, k);
}
// Both tops at one moment; release() gives back every term and slot taken
// since (their contents stay as written, the peaks maxnt/maxite stay).
// Neither ends the run.
struct StoreMark {
  int nt = 0, itetop = 0;
};
StoreMark mark(const State& S);
void release(State& S, StoreMark m);
// Gives up term nt, whose slots began above `top` (a product term merged
// into a like term): nt one lower, itetop := top.
void droptrm(State& S, int top);
// Sets both tops to a range already written and checked against the
// capacities (the fast product's commit); the peaks are the caller's.
void settops(State& S, int nt, int itetop);

// ---- terms and sums. Terms are numbered in the term store, sums by the
// number of the variable that owns them (isb/ise, 0 when none).
// Moves term a to index b (both in use), shifting the terms between by one
// place; the tops stay, nothing ends the run.
void movtrm(State& S, int a, int b);
// Appends copies of terms i1..i2 at the top, each coefficient scaled by f;
// a term whose power of the truncation variable exceeds maxe is skipped
// ("copyt2" for a range outside 1..nt, "NTERM", "NTOT", coef_scale's).
void copyt(State& S, int i1, int i2, Coef f);
// dst := a copy of the sum of src (truncated at maxe), left packed: the
// reports of copyt ("copyt2" when src has no sum) and defsum.
void cpysum(State& S, int src, int dst);
// Compaction from order position minios up: zero terms and zero powers
// dropped, the sums packed one after the other; nt and itetop end at the
// last sum ("NTERMT", "NTOTT" when a sum outgrows the scratch store;
// "pack4", "pack6" for a broken order table).
void pack(State& S);
// True when nothing waits for the compaction and the tops stand at the end
// of the last sum: a new sum defined from nt + 1 is then packed in place.
bool packed_to_tops(const State& S);
// V := the whole number c as a one-term sum, in the place of V's sum when
// it has one; the store is left packed ("NTERM", "NTOT", defsum's, pack's).
void set_count(State& S, int V, int c);
// +1 when term a comes before term b in canonical order, -1 after, 0 for
// like terms. Reads only.
int cmptrm(const State& S, int a, int b);
// Brings the sum of v into canonical order (factors sorted and combined,
// like terms merged, truncation at maxe) in its place and registers it,
// leaving the store packed ("order1" when v has no sum, "expo16", the
// reports of coef_add and defsum).
void order(State& S, int v);
// Attaches terms first..last to v as its sum (the zero term when the range
// is empty at the top) and packs ("defsum1" for an empty range elsewhere,
// "defsum2", "defsum3" when the range is not above the last sum; pack's).
void defsum(State& S, int v, int first, int last);
// Detaches the sum of v (nothing when it has none) and packs ("delsum1";
// pack's).
void delsum(State& S, int v);
// Hands the sum of variable 1 (the scratch result) to v, leaving the store
// packed; variable 1 keeps a placeholder: v's old first term cut to one
// factor, or a new zero term at the top (the reports of zerotm, defsum).
void setsum(State& S, int v);
// Appends the zero term 0 * e^0 at the top ("NTERM", "NTOT").
void zerotm(State& S);
// Store invariants between commands; empty when all hold, else what failed.
// Reads only.
std::string check_store(const State& S);

}  // namespace zyp
