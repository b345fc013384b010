// The command monitor: fetches the stored lines of the current batch one by
// one, writes the timing line and the echo by print level, and dispatches
// each command on its first one to three columns.
#include "calculus/calculus.h"
#include "coef/coef.h"
#include "define/define.h"
#include "driver/driver.h"
#include "input/input.h"
#include "monitor/internal.h"
#include "monitor/monitor.h"
#include "output/output.h"
#include "store/store.h"
#include "subst/subst.h"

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

// Settings "maxe", "np", "nb", "ndump".
void truncation_order(State& S) {
  int k = fndch(S, 1, NCOL, '=');
  int p = fndnb(S, k + 1, NCOL);
  S.maxe = getexp(S, p, false).expo;
}

void setting(State& S) {
  int k = nxt(S, 3, NCOL, '=');
  int v = getexp(S, k + 1, false).expo;
  char c2 = S.cline[2], c3 = S.cline[3];
  if (c2 == 'd') {
    if (c3 != 'u') bomb(S, 3, tag::monitr9);
    S.ndump = v;
  } else if (c2 == 'p') {
    S.np = v;
  } else if (c2 == 'b') {
    S.nb = v;
  } else {
    bomb(S, 3, tag::monitr8);
  }
}

void print_cmd(State& S) {
  int p = nxt(S, 4, NCOL, ' ');
  int v = numv(S, p, NCOL).num;
  if (S.np == 1) {
    wline(S, "");
    echo(S);
  }
  print(S, v);
}

// Goto: the next line fetched is the label's own line, so a procedure
// line reached this way skips its body.
void goto_cmd(State& S) {
  int p = nxt(S, 1, NCOL, ' ');
  int k = numl(S, p, NCOL).num;
  if (S.lablin[k] == -1) {
    wline(S, std::string(cfg::kLead) + "label not found");
    bomb(S, 3, tag::monitr7);
  }
  S.line = S.lablin[k] - 1;
}

// A procedure line reached in sequence: skip the body up to and including
// its return line (echoed at np >= 2, empty lines too).
void skip_procedure(State& S) {
  do {
    nxtlin(S);
    if (S.np >= 2) echo(S);
  } while (!(S.cline[1] == 'r' && S.cline[2] == 'e' && S.cline[3] == 't'));
}

void hook_cmd(State& S) {
  int v = numv(S, 2, NCOL).num;
  zhook(S, v);
  pack(S);
}

// Runs the command in cline. Returns true for an end command.
// A successful if rewrites cline and runs the new command in its place.
bool dispatch(State& S) {
  for (;;) {
    S.ntp = S.nt;
    for (int i = 1; i <= NCOL; ++i) S.cline0[i] = S.cline[i];
    const char c1 = S.cline[1], c2 = S.cline[2], c3 = S.cline[3];
    switch (c1) {
      case 'c':
        if (c2 == 'o' && c3 == 'm') {
          comput(S);
          pack(S);
        } else if (c2 == 'o') {
          if (c3 != 'u') bomb(S, 3, tag::monitr3);
          count(S);
        } else {
          if (c2 != 'a') bomb(S, 3, tag::monitr2);
          callp(S);
        }
        return false;
      case 'd':
        if (c2 == 'u') {
          dump(S);
        } else if (c2 == 'i') {
          comput(S);
          pack(S);
        } else {
          if (c2 != 'e') bomb(S, 3, tag::monitr4);
          if (c3 == 'l') {
            delcmd(S);
            pack(S);
          } else {
            if (c3 != 'f') bomb(S, 3, tag::monitr5);
            defcmd(S);
          }
        }
        return false;
      case 'e':
        if (c2 == 'n') return true;
        if (c2 != 'x') bomb(S, 3, tag::monitr6);
        extrct(S);
        return false;
      case 'f':
        if (c2 == 'l') {
          readin(S);
          S.iret = 0;  // a call of the batch before has no line here
        } else {
          txsum(S);
        }
        return false;
      case 'g':
        goto_cmd(S);
        return false;
      case 'i':
        if (iftest(S)) continue;  // run the rewritten line at once
        return false;
      case 'l':
        return false;
      case 'm':
        truncation_order(S);
        return false;
      case 'n':
        setting(S);
        return false;
      case 'o':
        if (S.nv != 1) bomb(S, 3, tag::putfirst);
        ordset(S);
        return false;
      case 'p':
        if (c3 == 'i') {
          print_cmd(S);
        } else {
          if (c3 != 'o') bomb(S, 3, tag::monitr10);
          skip_procedure(S);
        }
        return false;
      case 'r':
        if (c2 != 'e' || c3 != 't') bomb(S, 3, tag::returnq);
        // A return with no call in this batch has nowhere to go.
        if (S.iret == 0) bomb(S, 3, tag::monitr11);
        S.line = S.iret;
        return false;
      case 's':
        subcmd(S);
        pack(S);
        return false;
      case 't':
        if (c2 == 'a') taylor(S);
        else thderv(S);
        return false;
      case 'z':
        hook_cmd(S);
        return false;
      default:
        bomb(S, 3, tag::badcmnd);
    }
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
    if (S.line_watch != nullptr) *S.line_watch = S.line;
    bool end = dispatch(S);
    coef_collect(S);
    if (S.after_command) S.after_command(S);
    flush_out(S);
    if (end) return;
  }
}

// The user hook: a place for a site's own command; it does nothing here.
void zhook(State&, int) {}

}  // namespace zyp
