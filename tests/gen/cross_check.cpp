// Cross-program check: generated scripts run by zyprat, zypreal and (when
// built) zypbig as processes, each on its own files in a scratch folder.
// Where zyprat ends without an overflow report:
// - zypreal ends the same way (normal end, or the same tag at the same
//   input line), prints as many sums, and each coefficient agrees with the
//   exact one: |real - exact| <= kTol * max(|exact|, largest |exact| of
//   that printed sum); a term one program prints and the other does not
//   counts as 0;
// - zypbig writes the same output byte for byte (clock fields masked) and
//   exits with the same status.
// On every script, zyprat's fast product and ordering paths give the same
// output as its term-by-term ones (in process, the fast paths switched off
// for the second run).
//
// Fatal-report tags are compared without regard to case: zyprat writes
// capacity tags in capitals ("NTERMT"), zypreal in lower case ("ntermt").
//
// Skip rules (each skipped script is counted and the counts printed):
// - zyprat ends with an overflow report (kOverflowTags): the exact result
//   is unknown, nothing is compared.
// - zypreal takes the other branch at a tied if test. zyprat's in-process
//   run notes every if test it executes (after_command; the operands are
//   named on the script line of the command, and the generator's if
//   commands never change them). An ordering test (.lt. .le. .gt. .ge.)
//   ties when the exact first-term coefficients of its operands lie
//   within kTol of each other; an equality test (.eq. .ne.) when the two
//   sums have the same factors and every coefficient pair lies within kTol
//   of the largest of the two. zypreal's rounded values may decide such a
//   test either way. When zypreal's ending or printed sums differ, the two
//   transcripts are read as a sequence of printed sums and echoed script
//   lines (at the default print level every command is echoed); the
//   script is skipped only if the first place where they differ follows
//   the echo of a tied test and shows another path there: an echo against
//   a sum, two different echoes, or one transcript ending. A different
//   value there, a difference anywhere else or in the ending alone fails.
//   Nothing after that test is compared with zypreal; zypbig is still
//   compared with zyprat in full.
// Each skip at a tie is listed with its test.
//
// Usage: cross_check --rat PROG --real PROG [--big PROG] [--count N]
//        [--seed S] [--seeds S1,S2,...] [--dir DIR] [--plant] [--show SEED]
// N scripts from seed S (300 from 1), then those of the seeds listed.
// --show prints the script of one seed and exits. Failing scripts are kept
// in DIR as fail-SEED.zypin. --plant checks the check: one coefficient
// zypreal printed (in the last sum before the echo of the first tied test,
// else in the first sum) is moved by 1% of that sum's largest before the
// comparison, and a script fails unless that difference is reported.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/state.h"

#include "gen.h"
#include "support.h"
#include "text_file.h"

namespace {

constexpr double kTol = 1e-6;
constexpr int kCpuSeconds = 20;  // a run that takes longer is a failure

// Reports of zyprat that mean a coefficient left 32 bits: the exact
// result is unknown, so nothing is compared.
const char* const kOverflowTags[] = {"ovflow1", "gcdout1", "taylor7", "subs2"};

struct Outcome {
  int status = -1;   // exit status, or 128 + signal
  std::string out;   // the output file
  std::string tag;   // after a fatal report: the tag without blanks
  int line = 0;
};

// Runs `prog script -o out` in `dir`, standard error to a file.
Outcome run_prog(const std::string& prog, const std::string& dir, const std::string& name) {
  const std::string out = dir + "/" + name + ".out", err = dir + "/" + name + ".err";
  const std::string script = dir + "/zypin";
  pid_t pid = fork();
  if (pid == 0) {
    rlimit cpu{kCpuSeconds, kCpuSeconds};
    setrlimit(RLIMIT_CPU, &cpu);
    int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    execl(prog.c_str(), prog.c_str(), script.c_str(), "-o", out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  Outcome o;
  o.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
  o.out = zyptest::read_file(out);
  const std::string e = zyptest::read_file(err);
  const std::string mark = "fatal report \"";
  const size_t p = e.find(mark);
  if (p != std::string::npos) {
    const size_t q = e.find('"', p + mark.size());
    o.tag = e.substr(p + mark.size(), q - p - mark.size());
    const size_t l = e.find("at input line ", q);
    if (l != std::string::npos) o.line = std::atoi(e.c_str() + l + 14);
  }
  return o;
}

using Block = std::map<std::string, double>;  // factors -> coefficient

bool right_aligned_int(const std::string& s) {
  bool digit = false;
  for (char c : s) {
    if (c == ' ' && !digit) continue;
    if (c < '0' || c > '9') return false;
    digit = true;
  }
  return digit;
}

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The coefficient field of a record; false when it is not one.
bool read_coef(const std::string& field, bool real, double& v) {
  std::string t = trim(field);
  if (real) {
    if (t.empty() || t == "-") {
      v = t.empty() ? 1.0 : -1.0;
      return true;
    }
    for (char& c : t)
      if (c == 'D') c = 'e';
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end != t.c_str() && *end == '\0';
  }
  char* end = nullptr;
  const long n = std::strtol(t.c_str(), &end, 10);
  if (end == t.c_str()) return false;
  long d = 1;
  if (*end == '/') {
    const char* s = end + 1;
    d = std::strtol(s, &end, 10);
    if (end == s || d == 0) return false;
  }
  if (*end != '\0') return false;
  v = static_cast<double>(n) / static_cast<double>(d);
  return true;
}

// What a transcript shows in order: the sums that print wrote, and the
// echoes of script lines (a line equal to one of `script`, trimmed).
struct Event {
  bool echo = false;
  std::string text;  // an echo: the line, trimmed
  Block sum;         // else the sum printed
};

std::vector<Event> transcript(const std::string& out, bool real,
                              const std::set<std::string>& script = {}) {
  // Record: [lead] term number in 3 columns [gap], the coefficient field,
  // then the factors; a continuation line starts with `cont` blanks.
  const size_t lead = real ? 0 : 1, gap = real ? 2 : 0, field = real ? 21 : 23,
               cont = real ? 27 : 26;
  const std::string nothing = real ? "there is nothing to print" : " there is nothing to print";
  std::vector<Event> ev;
  std::string key;
  double coef = 0;
  int number = 0;
  auto close_term = [&] {
    if (number > 0) ev.back().sum[trim(key)] += coef;
    key.clear();
  };
  for (const std::string& l : zyptest::lines_of(out)) {
    if (number > 0 && l.size() > cont && l.compare(0, cont, std::string(cont, ' ')) == 0 &&
        l[cont] != ' ') {
      key += l.substr(cont);
      continue;
    }
    close_term();
    const size_t f0 = lead + 3 + gap;
    double v = 0;
    if (l.size() >= f0 + field && (lead == 0 || l[0] == ' ') &&
        right_aligned_int(l.substr(lead, 3)) && l.compare(lead + 3, gap, std::string(gap, ' ')) == 0 &&
        (l.size() == f0 + field || l[f0 + field] == ' ') && read_coef(l.substr(f0, field), real, v)) {
      const int n = std::atoi(l.substr(lead, 3).c_str());
      if (n == 1 || number == 0 || n != (number + 1) % 1000) ev.emplace_back();
      number = n;
      coef = v;
      key = l.substr(f0 + field);
      continue;
    }
    number = 0;
    if (l == nothing) ev.emplace_back();
    else if (const std::string t = trim(l); !t.empty() && script.count(t)) ev.push_back({true, t, {}});
  }
  close_term();
  return ev;
}

// "" when the real coefficients of one printed sum agree with the exact
// ones, else the first term that does not.
std::string compare_sum(const Block& ex, const Block& re, long& terms) {
  double scale = 0;
  for (const auto& [k, v] : ex) scale = std::max(scale, std::fabs(v));
  Block all = ex;
  for (const auto& [k, v] : re) all[k] += 0;
  for (const auto& [k, unused] : all) {
    const double x = ex.count(k) ? ex.at(k) : 0.0;
    const double r = re.count(k) ? re.at(k) : 0.0;
    ++terms;
    if (!(std::fabs(r - x) <= kTol * std::max(std::fabs(x), scale))) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "term \"%s\": exact %.17g, real %.17g", k.c_str(), x, r);
      return buf;
    }
  }
  return "";
}

// "" when the real coefficients agree with the exact ones.
std::string compare_real(const std::vector<Block>& ex, const std::vector<Block>& re, long& terms) {
  if (ex.size() != re.size())
    return "zyprat printed " + std::to_string(ex.size()) + " sums, zypreal " + std::to_string(re.size());
  for (size_t b = 0; b < ex.size(); ++b)
    if (std::string w = compare_sum(ex[b], re[b], terms); !w.empty())
      return "printed sum " + std::to_string(b + 1) + ", " + w;
  return "";
}

// Tags compared without regard to case.
bool same_tag(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The if tests zyprat's run executes, in order, each with whether it ties:
// after each command, the script line of that command (line_watch) is
// read as "if A .op. B ..." and its operands are looked at in the store.
class TieWatch {
 public:
  struct Test {
    std::string text;  // the script line, trimmed
    bool tied;
  };
  explicit TieWatch(const std::string& script) : lines_(zyptest::lines_of(script)) {}
  volatile std::sig_atomic_t where = 0;  // the run's line_watch
  std::vector<Test> tests;

  void after(const zyp::State& S) {
    if (where < 1 || static_cast<size_t>(where) > lines_.size()) return;
    const std::string l = trim(lines_[static_cast<size_t>(where) - 1]);
    if (l.compare(0, 3, "if ") == 0) tests.push_back({l, tied(S, l)});
  }

 private:
  std::vector<std::string> lines_;

  static double value(const zyp::Coef& c) { return static_cast<double>(c.n) / c.d; }
  static bool near(double a, double b, double scale) { return std::fabs(a - b) <= kTol * scale; }

  static int find_var(const zyp::State& S, const std::string& name) {
    for (int v = 1; v <= S.nv; ++v)
      if (S.lpv[v] == static_cast<int>(name.size()) && name.compare(0, name.size(), S.pv[v], name.size()) == 0)
        return v;
    return 0;
  }

  static bool tied(const zyp::State& S, const std::string& l) {
    const size_t a0 = l.find_first_not_of(' ', 3);
    const size_t dot = l.find('.', 3);
    if (a0 == std::string::npos || dot == std::string::npos || dot + 4 > l.size()) return false;
    const std::string an = trim(l.substr(a0, dot - a0)), op = l.substr(dot + 1, 2);
    const size_t b0 = l.find_first_not_of(' ', dot + 4);
    if (b0 == std::string::npos) return false;
    const std::string bn = l.substr(b0, l.find(' ', b0) - b0);
    const int a = find_var(S, an), b = find_var(S, bn);
    if (a == 0 || b == 0 || a == b || S.isb[a] == 0 || S.isb[b] == 0) return false;
    if (op != "eq" && op != "ne") {
      const double x = value(S.cf[S.isb[a]]), y = value(S.cf[S.isb[b]]);
      return near(x, y, std::max(std::fabs(x), std::fabs(y)));
    }
    // Equality: the factors as the test compares them, then the values.
    const int fa = S.itb[S.isb[a]], la = S.ite[S.ise[a]];
    const int fb = S.itb[S.isb[b]], lb = S.ite[S.ise[b]];
    const int n = S.ise[a] - S.isb[a];
    if (la - fa != lb - fb || n != S.ise[b] - S.isb[b]) return false;
    for (int i = 0; i <= la - fa; ++i)
      if (S.ivar[fa + i] != S.ivar[fb + i] || S.iexp[fa + i] != S.iexp[fb + i]) return false;
    double scale = 0;
    for (int i = 0; i <= n; ++i)
      scale = std::max({scale, std::fabs(value(S.cf[S.isb[a] + i])), std::fabs(value(S.cf[S.isb[b] + i]))});
    for (int i = 0; i <= n; ++i)
      if (!near(value(S.cf[S.isb[a] + i]), value(S.cf[S.isb[b] + i]), scale)) return false;
    return true;
  }
};

// The script line of the if test at which zypreal's run leaves zyprat's,
// "" when it does not: the first event where the transcripts differ must
// follow the echo of a test that ties, and must show another path (an
// echo against a sum, two different echoes, or an end of the transcript),
// not another value.
std::string flip_at_tie(const std::vector<Event>& ex, const std::vector<Event>& re,
                        const std::vector<TieWatch::Test>& tests) {
  size_t e = 0, k = 0;  // first differing event; if tests echoed before it
  long terms = 0;
  for (; e < ex.size() && e < re.size(); ++e) {
    const Event &x = ex[e], &r = re[e];
    if (x.echo != r.echo || (x.echo ? x.text != r.text : !compare_sum(x.sum, r.sum, terms).empty()))
      break;
    if (x.echo && x.text.compare(0, 3, "if ") == 0) ++k;
  }
  if (e == ex.size() && e == re.size()) return "";
  if (e == 0 || !ex[e - 1].echo || ex[e - 1].text.compare(0, 3, "if ") != 0) return "";
  if (k > tests.size() || tests[k - 1].text != ex[e - 1].text || !tests[k - 1].tied) return "";
  if (e < ex.size() && e < re.size() && !ex[e].echo && !re[e].echo) return "";
  return ex[e - 1].text;
}

bool overflow(const Outcome& o) {
  for (const char* t : kOverflowTags)
    if (o.tag == t) return true;
  return false;
}

std::string ending(const Outcome& o) {
  std::string s = "exit " + std::to_string(o.status);
  if (!o.tag.empty()) s += ", \"" + o.tag + "\" at line " + std::to_string(o.line);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::string rat, real, big, dir = "cross-check";
  long count = 300;
  unsigned long long seed = 1;
  std::vector<unsigned long long> seeds;  // --seeds: these after the range
  bool plant = false;
  for (int i = 1; i < argc; ++i) {
    const std::string o = argv[i];
    if (o == "--plant") {
      plant = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::cerr << "cross_check: " << o << " needs a value\n";
      return 2;
    }
    const std::string v = argv[++i];
    if (o == "--rat") rat = v;
    else if (o == "--real") real = v;
    else if (o == "--big") big = v;
    else if (o == "--count") count = std::atol(v.c_str());
    else if (o == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (o == "--seeds") {
      std::istringstream list(v);
      for (std::string one; std::getline(list, one, ',');)
        seeds.push_back(std::strtoull(one.c_str(), nullptr, 10));
    } else if (o == "--dir") dir = v;
    else if (o == "--show") {
      std::cout << zypgen::make_script(std::strtoull(v.c_str(), nullptr, 10));
      return 0;
    } else {
      std::cerr << "cross_check: unknown option " << o << "\n";
      return 2;
    }
  }
  std::vector<unsigned long long> all;
  for (long i = 0; i < count; ++i) all.push_back(seed + static_cast<unsigned long long>(i));
  all.insert(all.end(), seeds.begin(), seeds.end());
  if (rat.empty() || real.empty()) {
    std::cerr << "cross_check: --rat and --real are needed\n";
    return 2;
  }
  const std::string work = dir + "/work";
  std::system(("mkdir -p '" + work + "'").c_str());

  std::map<std::string, long> endings;  // how zyprat's runs ended
  long compared = 0, skipped = 0, tied = 0, failed = 0, normal = 0, terms = 0;
  long ties = 0;  // compared scripts with a tied if test
  long planted = 0, found = 0, missed = 0;  // with --plant
  for (const unsigned long long s : all) {
    const std::string script = zypgen::make_script(s);
    std::ofstream(work + "/zypin", std::ios::binary) << script;
    const Outcome r = run_prog(rat, work, "rat");
    ++endings[r.tag.empty() ? "normal end" : r.tag];
    std::string why;
    TieWatch watch(script);
    zyp::RunOptions fast;
    fast.line_watch = &watch.where;
    fast.after_command = [&watch](zyp::State& S) { watch.after(S); };
    zyp::RunOptions term_by_term;
    term_by_term.fast_paths = false;
    const zyp::RunResult f = zyp::run(script, zyptest::fixed_clock, fast);
    const zyp::RunResult t = zyp::run(script, zyptest::fixed_clock, term_by_term);
    if (f.status != t.status || f.out != t.out) {
      why = "zyprat's fast paths and its term-by-term paths give different output";
    } else if (r.status != 0 && r.status != 1) {
      why = "zyprat: " + ending(r);
    } else if (overflow(r)) {
      ++skipped;
      continue;
    } else {
      ++compared;
      if (r.status == 0) ++normal;
      const Outcome x = run_prog(real, work, "real");
      std::set<std::string> lines;
      for (const std::string& l : zyptest::lines_of(script)) lines.insert(trim(l));
      const std::vector<Event> ex_ev = transcript(r.out, false, lines);
      std::vector<Event> re_ev = transcript(x.out, true, lines);
      const auto first_tie = std::find_if(watch.tests.begin(), watch.tests.end(),
                                          [](const TieWatch::Test& t) { return t.tied; });
      if (first_tie != watch.tests.end()) ++ties;
      if (plant) {
        // The last sum before the echo of the first tied test, else the
        // first sum.
        long tests_before = first_tie - watch.tests.begin(), at = -1;
        for (size_t e = 0; e < re_ev.size(); ++e) {
          if (re_ev[e].echo && re_ev[e].text.compare(0, 3, "if ") == 0 && tests_before-- == 0) break;
          if (!re_ev[e].echo && (at < 0 || first_tie != watch.tests.end())) at = static_cast<long>(e);
        }
        if (at >= 0 && !re_ev[static_cast<size_t>(at)].sum.empty()) {
          Block& sum = re_ev[static_cast<size_t>(at)].sum;
          double scale = 1;
          for (const auto& [k, v] : sum) scale = std::max(scale, std::fabs(v));
          sum.begin()->second += 0.01 * scale;
          ++planted;
        }
      }
      std::vector<Block> ex, re;
      for (const Event& e : ex_ev)
        if (!e.echo) ex.push_back(e.sum);
      for (const Event& e : re_ev)
        if (!e.echo) re.push_back(e.sum);
      if (x.status != r.status || !same_tag(x.tag, r.tag) || x.line != r.line)
        why = "zyprat: " + ending(r) + "; zypreal: " + ending(x);
      else
        why = compare_real(ex, re, terms);
      if (!why.empty()) {
        if (const std::string test = flip_at_tie(ex_ev, re_ev, watch.tests); !test.empty()) {
          ++tied;
          std::cout << "seed " << s << ": zypreal takes the other branch at the tied test \""
                    << test << "\"; not compared past it (" << why << ")\n";
          why.clear();
        }
      }
      if (why.empty() && !big.empty()) {
        const Outcome b = run_prog(big, work, "big");
        if (b.status != r.status) why = "zyprat: " + ending(r) + "; zypbig: " + ending(b);
        else if (zyptest::mask_clock(b.out) != zyptest::mask_clock(r.out))
          why = "zypbig's output differs from zyprat's";
      }
    }
    if (plant && planted > found + missed) {
      // The planted difference must be reported, whatever else is.
      if (why.empty()) {
        ++missed;
        why = "the planted difference is not found";
      } else {
        ++found;
        why.clear();
      }
    }
    if (!why.empty()) {
      ++failed;
      const std::string keep = dir + "/fail-" + std::to_string(s) + ".zypin";
      std::ofstream(keep, std::ios::binary) << script;
      std::cout << "seed " << s << ": " << why << " (script: " << keep << ")\n";
    }
  }
  std::cout << "cross check: " << count << " scripts from seed " << seed;
  if (!seeds.empty()) std::cout << " and " << seeds.size() << " listed";
  std::cout << ", " << compared
            << " compared (" << normal << " ran to the end; " << terms
            << " printed coefficients), " << skipped
            << " skipped after an overflow report of zyprat; " << ties << " with a tied if test, "
            << tied << " skipped where zypreal takes the other branch at one\n";
  if (plant)
    std::cout << "planted differences: " << planted << ", found " << found << ", missed " << missed
              << "\n";
  std::cout << "zyprat's endings:";
  for (const auto& [what, n] : endings) std::cout << " " << what << " " << n << ";";
  std::cout << "\n" << (static_cast<long>(all.size()) - failed) << " passed, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}
