// Input batches: reading lines of the script into the line store, fetching
// one stored line into the command line, and echoing a line back.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/driver.h"
#include "input/input.h"

namespace zyp {

static bool reads(const State& S, int k, const char* text) {
  for (int j = 0; text[j] != '\0'; ++j)
    if (col(S, k + j) != text[j]) return false;
  return true;
}

// Last non-blank column of a 127-column buffer, or 1 when it is all blank.
static int lastnb(const char* buf) {
  for (int k = NCOL; k >= 1; --k)
    if (buf[k] != ' ') return k;
  return 1;
}

static int firstnb(const char* buf) {
  for (int k = 1; k <= NCOL; ++k)
    if (buf[k] != ' ') return k;
  return -1;
}

// The next line of the script from the source, or from `input` when the
// State has no source.
static bool next_script_line(State& S, std::string& line) {
  if (S.source) return S.source(line);
  if (S.inpos >= S.input.size()) return false;
  line = S.input[S.inpos++];
  return true;
}

void readin(State& S) {
  // The labels of the previous batch are forgotten (a label made later
  // starts undefined in numl): the table is touched only as far as used.
  for (int k = 1; k <= S.nlab && k <= S.NLAB; ++k) S.lablin[k] = -1;
  S.line = 0;
  S.nlin = 0;
  S.nlab = 0;
  S.reading = true;
  S.shift = 0;
  S.batch_first = S.file_line + 1;
  int p = 1;  // next free position of linch
  std::string held;
  for (;;) {
    // A batch must end with its terminating line before the file ends.
    if (!next_script_line(S, held)) bomb(S, 3, tag::readin3);
    S.file_line += 1;
    const std::string& src = held;
    std::memset(S.cline + 1, ' ', NCOL);
    std::memcpy(S.cline + 1, src.data(), std::min<size_t>(src.size(), NCOL));
    int n = lastnb(S.cline);

    S.nlin += 1;
    S.nlines += 1;
    if (S.nlin > S.NINL) bomb(S, 4, tag::NINL);

    int f = firstnb(S.cline);
    if (n != 1 && (reads(S, f, "pro") || reads(S, f, "lab"))) {
      int g = nxt(S, f + 2, NCOL, ' ');
      nxt(S, nxtch(S, g, NCOL), NCOL, ' ');
      Name m = numl(S, g, NCOL);
      if (S.lablin[m.num] != -1) {
        std::string l = std::string(cfg::kLead) + "duplicate label: ";
        l.append(S.cline + m.first, static_cast<size_t>(m.last - m.first + 1));
        wline(S, l);
        bomb(S, 3, tag::readin1);
      }
      S.lablin[m.num] = S.nlin;
    }

    S.ilb[S.nlin] = p;
    S.ile[S.nlin] = p + n - 1;
    if (S.ile[S.nlin] > S.NINCH) bomb(S, 4, tag::NINCH);
    std::memcpy(S.linch + p, S.cline + 1, static_cast<size_t>(n));
    p += n;

    if (n == 1) continue;
    if (reads(S, f, "flu") ||
        (reads(S, f, "end") && col(S, f + 3) == ' ' && reads(S, f + 4, "in")))
      break;
  }
  S.reading = false;
  wline(S, std::string(cfg::kLead) + "number of lines in input file=" +
               fw(S.nlin, 5) + " labels=" + fw(S.nlab, 2) +
               "  characters=" + fw(p, 6));
}

static void control_warning(State& S, int col, unsigned char u) {
  static const char* const kNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                       "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                       "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                       "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", u);
  std::string w = "the line holds the control character ";
  w += code;
  w += " (";
  w += u == 0x7f ? "DEL" : kNames[u];
  w += ") outside a comment; it is read as an ordinary character, not as a blank: "
       "remove it (or write a blank)";
  warn(S, col, tag::ctrlchar, w);
}

bool nxtlin(State& S) {
  S.line += 1;
  // Lines past the batch hold nothing valid (a procedure without its
  // return line runs off the end of the batch).
  if (S.line < 1 || S.line > S.nlin) bomb(S, 3, tag::nxtlin1);
  int s = S.ilb[S.line], e = S.ile[S.line];
  std::memset(S.cline + 1, ' ', NCOL);
  if (e >= s) std::memcpy(S.cline + 1, S.linch + s, static_cast<size_t>(e - s + 1));
  std::memcpy(S.cline0 + 1, S.cline + 1, NCOL);

  int c = 0;  // first column of a comment, 0 when none
  if (S.cline[1] == '*') {
    c = 1;
  } else {
    for (int k = 1; k <= NCOL; ++k)
      if (S.cline[k] == ';') {
        c = k;
        break;
      }
  }
  if (c > 0) std::memset(S.cline + c, ' ', static_cast<size_t>(NCOL - c + 1));

  int f = firstnb(S.cline);
  S.shift = 0;
  if (f == -1) return true;
  S.shift = f - 1;
  // A control character outside the comment is read as any other
  // character; the first one of the line is named (a blank comes first).
  const int last = c > 0 ? c - 1 : std::min(NCOL, e - s + 1);
  for (int k = f; k <= last; ++k) {
    const unsigned char u = static_cast<unsigned char>(S.cline[k]);
    if ((u < 0x20 && u != '\t' && u != '\r') || u == 0x7f) {
      control_warning(S, k - S.shift, u);
      break;
    }
  }
  if (f > 1) {
    std::memmove(S.cline + 1, S.cline + f, static_cast<size_t>(NCOL - f + 1));
    std::memset(S.cline + NCOL - f + 2, ' ', static_cast<size_t>(f - 1));
  }
  return false;
}

void echo(State& S) {
  int n = lastnb(S.cline0);
  std::string l(cfg::kLead);
  l.append(S.cline0 + 1, static_cast<size_t>(n));
  wline(S, l);
}

}  // namespace zyp
