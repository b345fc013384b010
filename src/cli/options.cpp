// The command line (getopt_long, GNU conventions) and the summaries of a
// run's outcome that the program writes on standard error.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/cli.h"
#include "driver/driver.h"

#ifndef ZYP_VERSION
// Must stay a string literal: version_text joins it to its neighbours by literal concatenation.
#define ZYP_VERSION "0"
#endif

namespace zyp {

namespace {

// Largest capacity accepted on the command line (the tables are indexed by
// int, with a few spare elements past each capacity).
constexpr long kMaxCap = 1L << 30;

// One row serves four places: the long option, its range check, its line in --help and its default
// in --version. The member pointer lets the same row write into cl.caps and read from
// kDefaultCaps.
struct CapOption {
  const char* name;
  int Caps::*field;
  // For nterm and ntot a minimum of 2 leaves at least one element after the halving for the
  // scratch store.
  int min;
  const char* what;
  const char* value = "N";  // the value's name in --help
};
// The position of a row is part of its getopt value, and parse_command_line indexes the table by
// it. report_summary spells the option names again for its advice, so a renamed option has to
// change there too.
const CapOption kCapOptions[] = {
    {"nterm", &Caps::nterm, 2, "terms in the term store (scratch store: half)"},
    {"ntot", &Caps::ntot, 2, "factor slots in the factor store (scratch store: half)"},
    {"nvar", &Caps::nvar, 2, "variables"},
    {"ninch", &Caps::ninch, 1, "characters of the lines of one batch"},
    {"ninl", &Caps::ninl, 1, "lines of one batch"},
    {"nlab", &Caps::nlab, 1, "labels of one batch"},
    {"nder", &Caps::nder, 1, "derivative definitions"},
    {"coefmem", &Caps::coefmem, 1, "MiB the large coefficients may take (zypbig only)", "MIB"},
};
// Lies above every character code used as an option value, so a capacity cannot be taken for a
// letter such as 'h'. The eight rows take 256 to 263.
constexpr int kCapBase = 256;  // getopt value of the first capacity option
// Has to stay above the value of the last capacity row, or that row would land in the --threads
// case.
constexpr int kThreadsOpt = 512;  // getopt value of --threads (not a capacity:
                                  // the output is the same for every count)

std::string program() { return cfg::kProgram; }

// A whole number: decimal digits only, within [min, max].
bool read_whole(const char* s, long min, long max, int& out) {
  // Testing the first character here turns away null, the empty string, a sign and a leading
  // blank. Leading zeros pass: "007" is 7.
  if (s == nullptr || *s < '0' || *s > '9') return false;
  long v = 0;
  for (const char* p = s; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    // Testing after each digit keeps v from growing without bound on a long run of digits: no step
    // starts from more than max.
    if (v > max) return false;
  }
  // The lower bound can be tested only at the end, since a prefix may lie below it: with min 2,
  // "12" passes through 1.
  if (v < min) return false;
  // out is written only on success, so a refused value leaves the caller's default in place.
  out = static_cast<int>(v);
  return true;
}

// A capacity value, within [min, kMaxCap].
bool read_cap(const char* s, int min, int& out) { return read_whole(s, min, kMaxCap, out); }

// A thread count, from 1 to kMaxThreads.
bool read_threads(const char* s, int& out) { return read_whole(s, 1, kMaxThreads, out); }

std::string threads_range() {
  return " (a whole number from 1 to " + std::to_string(kMaxThreads) + ")";
}

}  // namespace

// Returns an empty string on success, else the message for the user, without program name or
// newline. On an error cl may already hold the options read before it. --help and --version only
// set flags and the scan goes on, so a bad option after them is still reported.
std::string parse_command_line(int argc, char** argv, CommandLine& cl) {
  std::vector<option> longs = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"output", required_argument, nullptr, 'o'},
      {"strict", no_argument, nullptr, 'S'},
      {"no-warnings", no_argument, nullptr, 'w'},
      {"json", required_argument, nullptr, 'J'},
      {"tex", required_argument, nullptr, 'T'},
      {"expr", required_argument, nullptr, 'E'},
      {"statements", required_argument, nullptr, 'F'},
  };
  // Each value is kCapBase plus the row number, which the default case below turns back into the
  // row.
  for (int i = 0; i < static_cast<int>(std::size(kCapOptions)); ++i)
    longs.push_back({kCapOptions[i].name, required_argument, nullptr, kCapBase + i});
  longs.push_back({"threads", required_argument, nullptr, kThreadsOpt});
  // getopt_long finds the end of the table by this row of zeros.
  longs.push_back({nullptr, 0, nullptr, 0});

  optind = 0;   // a fresh scan (the parser keeps state between calls)
  opterr = 0;   // messages are ours
  bool have_output = false;
  bool strict = false, quiet = false;
  bool have_threads = false;
  for (;;) {
    int idx = -1;
    // The leading colon makes a missing value come back as ':' instead of '?', which gives it a
    // message of its own. GNU getopt_long also accepts unambiguous abbreviations of long names, so
    // a new option can make a short form ambiguous.
    const int c = getopt_long(argc, argv, ":hVo:w", longs.data(), &idx);
    if (c == -1) break;
    // The argument scanned last, for messages that quote it as typed. The bounds tests keep the
    // index inside argv.
    const std::string given = optind >= 1 && optind <= argc && argv[optind - 1] != nullptr
                                  ? argv[optind - 1] : "";
    switch (c) {
      case 'h': cl.help = true; break;
      case 'V': cl.version = true; break;
      case 'S': strict = true; break;
      case 'w': quiet = true; break;
      case 'o':
        // A required value can still be empty, as in --output= with nothing after the sign.
        if (*optarg == '\0') return "option '-o' needs a file name";
        cl.output = optarg;
        have_output = true;
        break;
      case 'J':
      case 'T':
      case 'E': {
        const char* opt = c == 'J' ? "--json" : c == 'T' ? "--tex" : "--expr";
        if (*optarg == '\0') return std::string("option '") + opt + "' needs a file name";
        (c == 'J' ? cl.json : c == 'T' ? cl.tex : cl.expr) = optarg;
        break;
      }
      case 'F': {
        const std::string_view f = optarg;
        if (f == "fixed") cl.statements = StmtForm::fixed;
        else if (f == "f90") cl.statements = StmtForm::f90;
        else if (f == "c") cl.statements = StmtForm::c;
        else return "invalid value '" + std::string(f) + "' for --statements (fixed, f90 or c)";
        break;
      }
      // Needs its own case, because the default case takes whatever is left for a row of
      // kCapOptions.
      case kThreadsOpt:
        if (!read_threads(optarg, cl.threads))
          return std::string("invalid value '") + optarg + "' for --threads" + threads_range();
        have_threads = true;
        break;
      case ':':
        return "option '" + given + "' needs a value";
      case '?':
        // optopt holds the character of an unknown short option. For an unknown long name it is 0,
        // and the whole argument is quoted instead.
        if (optopt != 0) return std::string("unknown option '-") + static_cast<char>(optopt) + "'";
        return "unknown option '" + given + "'";
      default: {
        // Undoes the numbering above: 258 - 256 = 2 is the row of nvar, whose member pointer then
        // selects the field of cl.caps to set.
        const CapOption& o = kCapOptions[c - kCapBase];
        if (!read_cap(optarg, o.min, cl.caps.*o.field))
          return std::string("invalid value '") + optarg + "' for --" + o.name +
                 " (a whole number from " + std::to_string(o.min) + " to " +
                 std::to_string(kMaxCap) + ")";
      }
    }
  }
  // By default GNU getopt_long moves operands behind the options, so a script named before an
  // option is found here as well. A lone "-" counts as an operand.
  if (optind < argc) {
    cl.script = argv[optind];
    cl.script_named = true;
    if (cl.script.empty()) return "the script name is empty";
    if (optind + 1 < argc)
      return std::string("only one script may be named (also given: '") + argv[optind + 1] + "')";
  }
  // The variable is consulted only without --threads, so a bad value in it cannot stop a run that
  // gives the option. Set but empty counts as not set; with neither source cl.threads keeps the
  // value it came with.
  if (!have_threads) {
    const char* env = std::getenv("ZYP_THREADS");
    if (env != nullptr && *env != '\0' && !read_threads(env, cl.threads))
      return std::string("invalid value '") + env + "' in ZYP_THREADS" + threads_range();
  }
  // Waits until the scan is over because the default depends on whether a script was named.
  if (!have_output) cl.output = cl.script_named ? "-" : "zypout";
  // --strict wins over --no-warnings, in either order.
  cl.warnings = strict ? WarnMode::strict : quiet ? WarnMode::off : WarnMode::on;
  return "";
}

std::string usage_text() {
  const std::string p = program();
  std::string u =
      "Usage: " + p + " [OPTION]... [SCRIPT]\n"
      "Run the command script SCRIPT of truncated power series algebra and write\n"
      "its results, diagnostics and statistics.\n"
      "With no SCRIPT, read 'zypin' in the current folder and write 'zypout' there;\n"
      "with a SCRIPT, write to standard output. A SCRIPT of '-' is standard input.\n"
      "\n"
      "  -o, --output=FILE  write the output to FILE ('-': standard output)\n";
  for (const auto& o : kCapOptions) {
    std::string l = std::string("      --") + o.name + "=" + o.value;
    // Pads the option to the column where the descriptions start, but would also cut a longer one.
    // The longest now, "--coefmem=MIB" after six blanks, takes 19 of the 21 columns.
    l.resize(21, ' ');
    u += l + o.what + " (default " + std::to_string(kDefaultCaps.*o.field) + ")\n";
  }
  u +=
      "      --threads=N    threads for large products (default: the cores the\n"
      "                     process may run on; ZYP_THREADS when not given); the\n"
      "                     output is the same for every N\n"
      "      --strict       end the run with a fatal report at the first warning\n"
      "  -w, --no-warnings  give no warnings (--strict wins when both are given)\n"
      "      --json=FILE    write every printed sum to FILE as JSON Lines, and how\n"
      "                     the run ended\n"
      "      --tex=FILE     write every printed sum to FILE as a LaTeX display\n"
      "      --expr=FILE    write every printed sum to FILE as 'name = expression;'\n"
      "                     (read by gp as it stands, by SymPy's parse_expr)\n"
      "      --statements=FORM  the form command writes FORM: fixed (fixed-form\n"
      "                     statements, the default), f90 (free-form Fortran in\n"
      "                     double precision) or c (C99 assignments to double)\n"
      "  -h, --help         show this help and exit\n"
      "  -V, --version      show the version and the default capacities and exit\n"
      "\n"
      "Exit status:\n"
      "  0    normal end\n"
      "  1    the run ended with a fatal report (in the output; a summary on\n"
      "       standard error)\n"
      "  2    invalid command line, a file that cannot be read or written, an\n"
      "       output that is the script or another output, a write failure (a full\n"
      "       disk, a closed pipe, a file past its size limit), or memory that\n"
      "       cannot be had (for the capacities' tables or later); an old output\n"
      "       file is left as it was unless the run had begun writing it\n"
      "  129  stopped by SIGHUP; 130 by SIGINT; 143 by SIGTERM (the output is kept\n"
      "       up to the command that was running, in whole lines)\n";
  return u;
}

std::string version_text() {
  std::string lang = cfg::kVersion;
  while (!lang.empty() && lang.front() == ' ') lang.erase(0, 1);
  while (!lang.empty() && lang.back() == ' ') lang.pop_back();
  // The language is dated yy/m/d (85/6/20; zypreal's 85/6/21).
  int yy = 0, mm = 0, dd = 0;
  static const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                                        "August", "September", "October", "November", "December"};
  std::string date;
  // All three numbers must be read, and the month is checked before it indexes kMonths. "version
  // 85/6/20" gives ", dated 20 June 1985"; text of another shape leaves the date out.
  if (std::sscanf(lang.c_str(), "version %d/%d/%d", &yy, &mm, &dd) == 3 && mm >= 1 && mm <= 12)
    date = ", dated " + std::to_string(dd) + " " + kMonths[mm - 1] + " " + std::to_string(1900 + yy);
  std::string v = program() + " (zyp) " ZYP_VERSION "\n" + cfg::kCoefKind + "\n" +
                  "language: \"" + lang +
                  "\", as the first line of every output shows: the command language\n"
                  "  and output layout this release reproduces" + date + "\n"
                  "default capacities:";
  for (const auto& o : kCapOptions)
    v += std::string(" --") + o.name + "=" + std::to_string(kDefaultCaps.*o.field);
  v += "\n"
       "Copyright (c) 2026 the zyp developers.\n"
       "License: MIT (see the LICENSE file). This is free software: you may use,\n"
       "change and pass it on. There is NO WARRANTY, to the extent permitted by law.\n";
  return v;
}

// Sums the bytes of the tables for the capacities c, without the coefficient pool (coefmem). The
// spare elements are added as doubles, so each product is formed in floating point: 2^30 terms of
// even 8 bytes would overflow an int. The halves are integer divisions, so an nterm of 7 counts 3
// + 1 scratch terms.
double table_bytes(const Caps& c) {
  const double coef = sizeof(Coef), in = sizeof(int);
  return (c.nterm + 5.0) * (static_cast<double>(kCoefTermBytes) + 2 * in) + (c.ntot + 12.0) * 2 * in +
         (c.nterm / 2 + 1.0) * (coef + 2 * in) + (c.ntot / 2 + 1.0) * 2 * in +
         (c.nvar + 2.0) * (5 * in + NAMEL + (NDIND + 1) * in) +
         (c.nder + 1.0) * 4 * in + (c.nlab + 1.0) * (2 * in + NAMEL) +
         (c.ninl + 1.0) * 2 * in + c.ninch + 1.0;
}

// Builds whole lines, each starting with program and place, for the caller to print. The reason
// comes first, then the run's hint if there is one, then one piece of advice: the general remedy,
// or for a capacity report the option to raise.
std::string report_summary(const RunResult& r, const Caps& c, const std::string& file) {
  // Tags can be padded with blanks, which must go before the lookup in report_text and the length
  // test below.
  std::string_view tag = r.tag;
  while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
  while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
  std::string at = file + ":" + std::to_string(r.file_line) + ":";
  // A column of 0 or less is left out, giving "zypin:12:" rather than "zypin:12:5:".
  if (r.column > 0) at += std::to_string(r.column) + ":";
  const std::string head = program() + ": " + at + " ";
  std::string s = head + "fatal report \"" + std::string(tag) + "\"";
  // A tag without a text gives null; the report then goes out without reason and remedy.
  const ReportText* t = report_text(tag);
  if (t != nullptr) s += std::string(": ") + t->reason;
  s += "\n";
  if (!r.hint.empty()) s += head + "note: " + r.hint + "\n";
  // Kind 4 is the capacity report, the kind with which the coefficient pool ends a run when it is
  // full.
  if (r.kind != 4) {
    if (t != nullptr) s += head + "note: " + t->remedy + "\n";
    return s;
  }
  // A capacity report: name the option that raises it.
  struct Store {
    const char* tag;
    const char* what;
    int value;
    // The option that sets the size, which for a scratch store is that of its main store: with
    // nterm 1001 a full NTERMT is shown as 500, and the advice is a larger --nterm.
    const char* option;
    const char* unit = "";
  };
  const Store stores[] = {
      {"NTERM", "the term store is full", c.nterm, "nterm"},
      {"NTOT", "the factor store is full", c.ntot, "ntot"},
      {"NTERMT", "the scratch term store is full", c.nterm / 2, "nterm"},
      {"NTOTT", "the scratch factor store is full", c.ntot / 2, "ntot"},
      {"NVAR", "the variable table is full", c.nvar, "nvar"},
      {"NINCH", "the line store of a batch is full", c.ninch, "ninch"},
      {"NINL", "a batch has too many lines", c.ninl, "ninl"},
      {"NLAB", "the label table is full", c.nlab, "nlab"},
      {"NDER", "the derivative table is full", c.nder, "nder"},
      {"COEFMEM", "the coefficient pool is full", c.coefmem, "coefmem", " MiB"},
  };
  for (const auto& st : stores) {
    std::string_view t = st.tag;
    // Equal lengths keep NTERM apart from NTERMT and keep tag[i] below in range.
    if (t.size() != tag.size()) continue;
    bool same = true;
    // Accepts either case of each letter, since the tags in the table are all capitals: 'N' - 'A'
    // + 'a' is 'n'.
    for (size_t i = 0; i < t.size(); ++i)
      same = same && (tag[i] == t[i] || tag[i] == t[i] - 'A' + 'a');
    if (same)
      s += head + st.what + " (" + st.tag + " = " + std::to_string(st.value) + st.unit +
           "); run again with a larger --" + st.option + "\n";
  }
  // A capacity tag that matches no row ends here with the lines gathered so far and no advice.
  return s;
}

}  // namespace zyp
