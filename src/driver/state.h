// The whole state of one run: every table, counter and work area.
// Indices are 1-based as in the tables; every array has capacity + 1
// elements and element 0 is never used for data.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/build.h"

namespace zyp {

// Capacities shared by both programs (the build headers hold the rest).
inline constexpr int NTOT = 20000;
inline constexpr int NVAR = 200;
inline constexpr int NTERM = 2500;
inline constexpr int NINCH = 8000;
inline constexpr int NDER = 70;
inline constexpr int NDIND = 9;
inline constexpr int MITAY = 9;
inline constexpr int NTERMT = 1250;
inline constexpr int NTOTT = 10000;
using cfg::NINL;
using cfg::NLAB;
inline constexpr int NCOL = 127;        // columns of a command line
inline constexpr int NAMEL = cfg::kNameLen;

// Wall-clock reading handed in by the caller of a run.
struct DateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
using ClockFn = std::function<DateTime()>;

// Product work record shared by prodtm/prodts and their callers.
struct KProd {
  int lfb = 0, lfe = 0, rfb = 0, rfe = 0, ptb = 0, lskip = 0;
};

struct State;
// Called after every dispatched command (tests hang the store check here).
using CommandHook = std::function<void(State&)>;

struct State {
  // ---- term store
  // (spare elements past the capacity: see newtrm and settop)
  Coef cf[NTERM + 5]{};      // coefficient (itn/itd, or tm)
  int itb[NTERM + 5]{};      // first factor slot of a term
  int ite[NTERM + 5]{};      // last factor slot of a term
  // ---- factor store
  int iexp[NTOT + 12]{};
  int ivar[NTOT + 12]{};
  // ---- variable table
  int lpv[NVAR + 1]{};
  int ios[NVAR + 1]{};
  int iosi[NVAR + 2]{};      // by order position; one spare for ns + 1
  int isb[NVAR + 1]{};
  int ise[NVAR + 1]{};
  char pv[NVAR + 1][NAMEL]{};
  // ---- derivative tables
  int ider[4][NDER + 1]{};          // ider[1..3][k]
  int idind[NDIND + 1][NVAR + 1]{}; // idind[slot][variable]
  // ---- label table
  int lablin[NLAB + 1]{};
  int lablen[NLAB + 1]{};
  char labnam[NLAB + 1][NAMEL]{};
  // ---- line store and buffers
  int ilb[NINL + 1]{};
  int ile[NINL + 1]{};
  char linch[NINCH + 1]{};
  char alpha[63]{};          // character classes, alpha[1..62]
  char cline[NCOL + 1]{};    // cline[1..127]
  char cline0[NCOL + 1]{};
  // ---- scratch store
  Coef cft[NTERMT + 1]{};
  int itbt[NTERMT + 1]{};
  int itet[NTERMT + 1]{};
  int iexpt[NTOTT + 1]{};
  int ivart[NTOTT + 1]{};
  // ---- work areas
  KProd kp;
  int itw = 0;               // factor top while a derivative term is built

  // ---- counters
  int nd = 0, nv = 1, ns = 1, np = 2, nt = 1, line = 0, maxe = 9999;
  int maxnt = 0, maxite = 0, nlines = 0, nb = 7, ndump = 0, nlin = 0;
  int iret = 0, itetop = 1, nlab = 0, minios = 9999, newder = 1;
  int64_t iclock = 0, iclock0 = 0;   // hundredths of a second since midnight

  // ---- private state of single commands, kept for the whole run
  double tprev = 0;          // monitor: previous clock reading in seconds
  int ntp = 0;               // monitor: nt at the previous dispatch
  int ntay = 1;              // Taylor order
  int tay0 = 0, tay1 = 0, tay2 = 0;  // numbers of A?0, A?1, A?2 (0: not yet)

  // ---- the outside world
  std::vector<std::string> input;    // lines of "zypin"
  size_t inpos = 0;                  // next input line to read
  std::string out;                   // text of "zypout"
  ClockFn clock;
  CommandHook after_command;         // may be empty

  // ---- zypbig: the pool of coefficients too large for a Coef, owned by
  // the run and known only to coef/ (empty in the other programs)
  std::shared_ptr<void> coef_pool;
};

// Thrown by bomb() after the fatal report is written; caught at the run entry.
struct Bombed {};

// Outcome of one run.
struct RunResult {
  std::string out;
  int status = 0;   // 0 normal end, 1 after a fatal report
};

}  // namespace zyp
