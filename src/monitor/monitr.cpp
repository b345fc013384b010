// The command monitor: fetches the stored lines of the current batch one by
// one, writes the timing line and the echo by print level, and runs each
// command through the command table.
#include "coef/coef.h"
#include "command/command.h"
#include "driver/driver.h"
#include "input/input.h"
#include "monitor/monitor.h"

namespace zyp {

namespace {

// Clock reading in seconds as the timing line uses it: the time of day in
// the rational build (single precision), the time since start-up in the
// real build.
double timing_now(const State& S) {
  if constexpr (cfg::kReal) {
    return static_cast<double>(S.iclock) / 100.0 -
           static_cast<double>(S.iclock0) / 100.0;
  } else {
    return static_cast<double>(
        static_cast<float>(static_cast<int32_t>(S.iclock)) / 100.0f);
  }
}

// Step 4 of the cycle: take a reading, and at np >= 3 report on the
// command before this one.
void timing(State& S) {
  clock(S);
  double t = timing_now(S);
  double d;
  if constexpr (cfg::kReal) {
    d = t - S.tprev;
  } else {
    d = static_cast<double>(static_cast<float>(t) -
                            static_cast<float>(S.tprev));
  }
  S.tprev = t;
  int n = S.nt - S.ntp;
  if (S.np >= 3)
    wline(S, "          t=" + ff(d, cfg::kTimeDW, cfg::kTimeDD) +
                 " total t=" + ff(t, cfg::kTimeTW, cfg::kTimeTD) +
                 " ntmntp=" + fw(n, 5) + " nt=" + fw(S.nt, 5) +
                 " itetop=" + fw(S.itetop, 6) + " maxnt=" + fw(S.maxnt, 5) +
                 " maxite=" + fw(S.maxite, 6));
}

// Runs the command in cline. Returns true for the end command. A true if
// rewrites cline and runs the new command in its place.
bool dispatch(State& S) {
  for (;;) {
    S.ntp = S.nt;
    for (int i = 1; i <= NCOL; ++i) S.cline0[i] = S.cline[i];
    const Flow f = run_command(S);
    if (f == Flow::again) continue;
    return f == Flow::end;
  }
}

}  // namespace

void monitr(State& S) {
  if constexpr (cfg::kReal) {
    S.tprev = static_cast<double>(S.iclock0) / 100.0;
  } else {
    clock(S);
    S.tprev = timing_now(S);
  }
  flush_out(S);  // the banner is out before the script's first batch is awaited
  readin(S);
  S.ntp = 0;
  for (;;) {
    if (S.alpha[1] != 'a') bomb(S, 3, tag::monitr1);
    if (S.isb[2] != 0) bomb(S, 3, tag::useorder);
    if (nxtlin(S)) {
      if (S.np >= 1) echo(S);
      continue;
    }
    timing(S);
    if (S.np >= 2) echo(S);
    // The echo is handed over before the command runs, so that a stop or a
    // long command finds it in the output; then the line is marked as the
    // one running. The sink decides when to write (the program's holds the
    // output and writes it every tenth of a second).
    flush_out(S);
    if (S.line_watch != nullptr) *S.line_watch = S.batch_first + S.line - 1;
    bool end = dispatch(S);
    coef_collect(S);
    if (S.after_command) S.after_command(S);
    flush_out(S);
    if (end) return;
  }
}

}  // namespace zyp
