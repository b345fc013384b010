// Run entry: start-up, the banner, the command loop, the closing
// statistics, the clock and the fatal report, which unwinds to this entry.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "driver/driver.h"
#include "export/export.h"
#include "monitor/monitor.h"
#include "output/output.h"

namespace zyp {

// ------------------------------------------------------------ clock

static int64_t reading(const DateTime& t) {
  return ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 100 +
         t.hundredths;
}

void clock(State& S) { S.iclock = reading(S.clock()); }

static void jobrun(State& S) {
  DateTime t = S.clock();
  S.iclock = reading(t);
  wline(S, " job run  " + fi(t.year, 4) + "/" + fi(t.month, 2) + "/" +
               fi(t.day, 2) + fi(t.hour, 9) + ":" + fi(t.minute, 2) + ":" +
               fi(t.second, 2));
}

// Seconds between start-up and the latest reading.
static double time_used(const State& S) {
  if constexpr (cfg::kReal) {
    return static_cast<double>(S.iclock) / 100.0 -
           static_cast<double>(S.iclock0) / 100.0;
  } else {
    return static_cast<double>(
        static_cast<float>(static_cast<int32_t>(S.iclock - S.iclock0)) /
        100.0f);
  }
}

// ------------------------------------------------------------ fatal report

void write_report(State& S, int kind, const char* tag) {
  const std::string t(tag, 8);
  const std::string too_small =
      t + " is too small for your problem." + "  Recompile with bigger " + t;
  std::string c0(S.cline0 + 1, NCOL);
  if constexpr (cfg::kReal) {
    if (kind == 4) wline(S, too_small);
    else if (kind == 3 || kind < 1 || kind > 5) wline(S, t);
    wline(S, "input line number" + fw(S.line, 5) + " was:");
    wline(S, c0);
    jobrun(S);
    wline(S, "");
    wline(S, "nu. derivatives=" + fw(S.nd, 3) + "   nu. variables=" +
                 fw(S.nv, 3) + "nu. sums=" + fw(S.ns, 3) +
                 "  max nu. terms=" + fw(S.maxnt, 5));
    wline(S, "  max total nu. variables=" + fw(S.maxite, 6) +
                 " input lines=" + fw(S.line, 5));
    if (S.ndump != 0) dump(S);
    wline(S, "time used=" + ff(time_used(S), 9, 2) + " seconds");
  } else {
    if (kind == 3) wline(S, " " + t);
    else if (kind == 4) wline(S, " " + too_small);
    else if (kind != 1 && kind != 5) wline(S, " parameter error");
    wline(S, " BOMB: input line nu." + fw(S.line, 5) + " was:");
    wline(S, " " + c0);
    wline(S, " nu. derivatives=" + fw(S.nd, 3) + "   nu. variables=" +
                 fw(S.nv, 3) + " nu. sums=" + fw(S.ns, 3));
    wline(S, "  max nu. terms=" + fw(S.maxnt, 5) +
                 "  max total nu. variables=" + fw(S.maxite, 6) +
                 " input lines=" + fw(S.line, 5));
    jobrun(S);
    if (S.ndump != 0) dump(S);
    wline(S, " time used=" + ff(time_used(S), 9, 2) + " seconds");
  }
}

// ------------------------------------------------------------ the run

void init_state(State& S) {
  // Counters start as declared in State; the tables as below.
  S.ios[1] = S.iosi[1] = S.isb[1] = S.ise[1] = 1;
  S.lpv[1] = 1;
  std::memset(S.pv[1], ' ', NAMEL);
  S.pv[1][0] = '?';
  S.itb[1] = S.ite[1] = 1;
  S.cf[1] = Coef{};  // numerator 0 and denominator 0 (real: 0.0)
  S.ivar[1] = 2;
  S.iexp[1] = 1;
  // Before the first dispatch the report shows cline0 as 127 blanks.
  for (int i = 1; i <= NCOL; ++i) S.cline[i] = S.cline0[i] = ' ';
  // Character classes: three runs, each filled from its first entry.
  const char* starts = cfg::kReal ? "aA0" : "a0A";
  const int lens[3] = {26, cfg::kReal ? 26 : 10, cfg::kReal ? 10 : 26};
  int k = 1;
  for (int r = 0; r < 3; ++r) {
    S.alpha[k] = starts[r];
    for (int j = 1; j < lens[r]; ++j)
      S.alpha[k + j] = static_cast<char>(S.alpha[k + j - 1] + 1);
    k += lens[r];
  }
}

// A source of the lines of a script held as text (carriage returns before
// the newline dropped), read as the batches ask for them.
static LineSource text_lines(const std::string& text) {
  return [&text, i = size_t{0}](std::string& line) mutable {
    if (i >= text.size()) return false;
    size_t j = text.find('\n', i);
    if (j == std::string::npos) j = text.size();
    line.assign(text, i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    i = j + 1;
    return true;
  };
}

RunResult run(const std::string& input_text, ClockFn clockfn,
              CommandHook after_command) {
  RunOptions o;
  o.after_command = std::move(after_command);
  return run(input_text, std::move(clockfn), o);
}

// The term store's and the scratch store's tables, given back on the
// run's threads before they are freed (give_back_pages): a large run
// would otherwise end with one thread returning every page of them.
static void give_back_stores(State& S) {
  auto back = [&S](void* p, size_t bytes) { give_back_pages(S, p, bytes); };
  S.cf.blocks(back);
  S.itb.blocks(back);
  S.ite.blocks(back);
  S.iexp.blocks(back);
  S.ivar.blocks(back);
  S.cft.blocks(back);
  S.itbt.blocks(back);
  S.itet.blocks(back);
  S.iexpt.blocks(back);
  S.ivart.blocks(back);
}

RunResult run(const std::string& input_text, ClockFn clockfn,
              const RunOptions& opt) {
  auto S = std::make_unique<State>(opt.caps);
  S->clock = std::move(clockfn);
  S->after_command = opt.after_command;
  S->sink = opt.sink;
  S->line_watch = opt.line_watch;
  S->max_coef_bits = opt.max_coef_bits;
  S->fast_paths = opt.fast_paths;
  S->threads = opt.threads > 0 ? std::min(opt.threads, kMaxThreads) : usable_cores();
  S->thread_pairs = opt.thread_pairs;
  S->source = opt.source ? opt.source : text_lines(input_text);
  S->warn_mode = opt.warnings;
  S->on_warning = opt.on_warning;
  S->json_sink = opt.json_sink;
  S->tex_sink = opt.tex_sink;
  S->expr_sink = opt.expr_sink;
  S->stmt_form = opt.statements;
  if (opt.on_start) opt.on_start(*S);
  RunResult r;
  try {
    try {
      jobrun(*S);
      S->iclock0 = S->iclock;
      init_state(*S);
      wline(*S, std::string(cfg::kVersion) + " NTOT=" + fw(S->NTOT, 6) +
                    " NVAR=" + fw(S->NVAR, 4) + " NTERM=" + fw(S->NTERM, 5) +
                    " NINCH=" + fw(S->NINCH, 5));
      wline(*S, " NINL=" + fw(S->NINL, 6) + " NDER=" + fw(S->NDER, 3) +
                    " NLAB=" + fw(S->NLAB, 3) + " NDIND=" + fi(NDIND, 2) +
                    " MITAY=" + fi(MITAY, cfg::kMitayWidth));
      monitr(*S);
      jobrun(*S);
      wline(*S, " nu. derivatives=" + fw(S->nd, 3) + "  nu. variables=" +
                    fw(S->nv, 3) + "  nu. sums=" + fw(S->ns, 3));
      wline(*S, " max nu. terms=" + fw(S->maxnt, 5) +
                    "  max total nu. variables=" + fw(S->maxite, 6) +
                    "  input lines=" + fw(S->nlines, 5));
      wline(*S, " time used=" + ff(time_used(*S), 9, 2) + " seconds");
      r.status = 0;
    } catch (const Bombed& b) {
      r.status = 1;
      r.kind = b.kind;
      r.tag = b.tag != nullptr ? std::string(b.tag, 8) : "";
      r.line = b.line;
      r.file_line = b.file_line;
      r.column = b.column;
      r.hint = S->hint;
      if (b.tag != nullptr) {
        try {
          write_report(*S, b.kind, b.tag);
        } catch (const Bombed&) {
          // a report raised inside the report (its dump) ends it at once
        }
      }
    }
    flush_out(*S);
  } catch (const OutputLost&) {
    r.status = 2;
  } catch (const WorkLimit&) {
    r.status = 3;
  } catch (const std::bad_alloc&) {
    // Memory ran out (a table, the line store, the output, work memory):
    // the sink still gets the output up to its last whole line, the echo
    // of the command that was running included, and the caller the
    // exception (the program: one line on standard error, status 2). No
    // report is written: it would need memory, and none of the system's
    // reports says this.
    const size_t end = S->out.rfind('\n');
    S->out.erase(end == std::string::npos ? 0 : end + 1);
    try {
      flush_out(*S);
    } catch (const OutputLost&) {
      // the output is lost as well; the memory failure is what is told
    }
    throw;
  }
  // The JSON export ends with how the run ended; a sink that fails here
  // is its owner's to report.
  try {
    export_end(*S, r);
  } catch (const OutputLost&) {
  }
  if (opt.on_end) opt.on_end(*S);
  r.out = std::move(S->out);
  r.warnings = std::move(S->warnings);
  give_back_stores(*S);
  return r;
}

}  // namespace zyp
