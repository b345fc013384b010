// The run frame offered to every layer: the fatal report, the output
// lines and the fixed-width text fields. Columns, term numbers, slots and
// variables are 1-based throughout. Nothing here writes the store.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "driver/state.h"

namespace zyp {

// Fatal report: raises Bombed with the kind, the tag and the input line;
// never returns. The run entry writes the report (monitor/run.cpp).
[[noreturn]] void bomb(const State& S, int kind, const char* tag);
// The same, naming column `col` of the command line as the place.
[[noreturn]] void bomb_at(const State& S, int kind, const char* tag, int col);
// A warning at column `col` of the command line (0: the command's first
// column) with the tag --strict raises: given once per script line and
// tag, handed to the warning sink and kept for the result; under --strict
// it ends the run (kind 3). Nothing is written to the output.
void warn(State& S, int col, const char* tag, std::string_view text);
// Writes one output line (a newline is added); with a sink, once 64 KiB
// are held, hands them over as flush_out does.
void wline(State& S, std::string_view text);
// Hands the output written so far to the sink (throws OutputLost when the
// sink refuses it); without a sink the output stays in S.out.
void flush_out(State& S);
// Integer right-aligned in w columns; asterisks when it does not fit.
std::string fi(long long v, int w);
// Integer right-aligned in at least w columns, wider when it needs more.
std::string fw(long long v, int w);
// Fixed-point number in w columns with d decimals; asterisks when too wide.
std::string ff(double v, int w, int d);
// The name of variable v as written ("" when its length is not sound).
std::string var_name(const State& S, int v);
// e as an exponent: ends the run when it left the 16-bit range (kind 3,
// "expo16").
int expo16(State& S, long long e);

// The cores this process may run on (its CPU affinity; at least 1): the
// default thread count of a run.
int usable_cores();
// Largest thread count a run takes.
inline constexpr int kMaxThreads = 1024;
// Runs f(thread, task) for every task 0..tasks-1 on up to `threads`
// threads (OpenMP), the calling thread as thread 0, taking tasks in turn
// as threads come free; returns when all are done. f must not throw. The
// helper threads hold off every signal that can be held, so that the
// program's handlers run on the run's own thread alone (which holds them
// off while it writes).
void run_threads(int threads, int tasks, const std::function<void(int, int)>& f);
// Loops over the terms of a large sum (packing, differentiation, the
// search for sums) run in pieces: term_pieces is how many pieces n terms
// are cut into on S.threads threads, 0 when they stay on one (fewer than
// S.thread_pairs, else kTermPiecesMin, terms); run_term_pieces runs
// f(p, f, l) for each piece p of np, terms f..l - 1 of first..first + n - 1.
inline constexpr size_t kTermPiecesMin = size_t{1} << 16;
size_t term_pieces(const State& S, size_t n);
void run_term_pieces(const State& S, int first, size_t n, size_t np,
                     const std::function<void(size_t, int, int)>& f);
// Memory about to be freed, given back to the system on S.threads threads
// first (at most kGiveBackThreads): one thread takes some 10 ms per 100 MB
// to give back touched pages, the free then has none left to give. Only
// whole pages inside [p, p + bytes) go, and only for blocks of at least
// kGiveBackMin bytes; the block reads as zeros after it. Nothing on one
// thread.
inline constexpr size_t kGiveBackMin = size_t{32} << 20;
inline constexpr int kGiveBackThreads = 4;
void give_back_pages(const State& S, void* p, size_t bytes);

// What a fatal report means: its tag without blanks, the reason in plain
// words and what to do about it. One table for the standard-error summary
// of a report and for the manual (driver/reports.cpp).
struct ReportText {
  const char* tag;
  const char* reason;
  const char* remedy;
};
extern const ReportText kReports[];
extern const int kReportCount;
// The entry of a tag (leading and trailing blanks ignored, either case);
// nullptr when the tag is not in the table.
const ReportText* report_text(std::string_view tag);

}  // namespace zyp
