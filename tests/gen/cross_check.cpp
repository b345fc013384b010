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
// Usage: cross_check --rat PROG --real PROG [--big PROG] [--count N]
//        [--seed S] [--dir DIR] [--show SEED]
// --show prints the script of one seed and exits. Failing scripts are kept
// in DIR as fail-SEED.zypin.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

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

// The sums that print wrote, in order.
std::vector<Block> printed(const std::string& out, bool real) {
  // Record: [lead] term number in 3 columns [gap], the coefficient field,
  // then the factors; a continuation line starts with `cont` blanks.
  const size_t lead = real ? 0 : 1, gap = real ? 2 : 0, field = real ? 21 : 23,
               cont = real ? 27 : 26;
  const std::string nothing = real ? "there is nothing to print" : " there is nothing to print";
  std::vector<Block> blocks;
  std::string key;
  double coef = 0;
  int number = 0;
  auto close_term = [&] {
    if (number > 0) blocks.back()[trim(key)] += coef;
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
      if (n == 1 || number == 0 || n != (number + 1) % 1000) blocks.emplace_back();
      number = n;
      coef = v;
      key = l.substr(f0 + field);
      continue;
    }
    number = 0;
    if (l == nothing) blocks.emplace_back();
  }
  close_term();
  return blocks;
}

// "" when the real coefficients agree with the exact ones.
std::string compare_real(const std::vector<Block>& ex, const std::vector<Block>& re, long& terms) {
  if (ex.size() != re.size())
    return "zyprat printed " + std::to_string(ex.size()) + " sums, zypreal " + std::to_string(re.size());
  for (size_t b = 0; b < ex.size(); ++b) {
    double scale = 0;
    for (const auto& [k, v] : ex[b]) scale = std::max(scale, std::fabs(v));
    Block all = ex[b];
    for (const auto& [k, v] : re[b]) all[k] += 0;
    for (const auto& [k, unused] : all) {
      const double x = ex[b].count(k) ? ex[b].at(k) : 0.0;
      const double r = re[b].count(k) ? re[b].at(k) : 0.0;
      ++terms;
      if (!(std::fabs(r - x) <= kTol * std::max(std::fabs(x), scale))) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "printed sum %zu, term \"%s\": exact %.17g, real %.17g",
                      b + 1, k.c_str(), x, r);
        return buf;
      }
    }
  }
  return "";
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
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string o = argv[i], v = argv[i + 1];
    if (o == "--rat") rat = v;
    else if (o == "--real") real = v;
    else if (o == "--big") big = v;
    else if (o == "--count") count = std::atol(v.c_str());
    else if (o == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (o == "--dir") dir = v;
    else if (o == "--show") {
      std::cout << zypgen::make_script(std::strtoull(v.c_str(), nullptr, 10));
      return 0;
    } else {
      std::cerr << "cross_check: unknown option " << o << "\n";
      return 2;
    }
  }
  if (rat.empty() || real.empty()) {
    std::cerr << "cross_check: --rat and --real are needed\n";
    return 2;
  }
  const std::string work = dir + "/work";
  std::system(("mkdir -p '" + work + "'").c_str());

  std::map<std::string, long> endings;  // how zyprat's runs ended
  long compared = 0, skipped = 0, failed = 0, normal = 0, terms = 0;
  for (long i = 0; i < count; ++i) {
    const unsigned long long s = seed + static_cast<unsigned long long>(i);
    const std::string script = zypgen::make_script(s);
    std::ofstream(work + "/zypin", std::ios::binary) << script;
    const Outcome r = run_prog(rat, work, "rat");
    ++endings[r.tag.empty() ? "normal end" : r.tag];
    std::string why;
    zyp::RunOptions term_by_term;
    term_by_term.fast_paths = false;
    const zyp::RunResult f = zyp::run(script, zyptest::fixed_clock, zyp::RunOptions{});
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
      if (x.status != r.status || x.tag != r.tag || x.line != r.line)
        why = "zyprat: " + ending(r) + "; zypreal: " + ending(x);
      else
        why = compare_real(printed(r.out, false), printed(x.out, true), terms);
      if (why.empty() && !big.empty()) {
        const Outcome b = run_prog(big, work, "big");
        if (b.status != r.status) why = "zyprat: " + ending(r) + "; zypbig: " + ending(b);
        else if (zyptest::mask_clock(b.out) != zyptest::mask_clock(r.out))
          why = "zypbig's output differs from zyprat's";
      }
    }
    if (!why.empty()) {
      ++failed;
      const std::string keep = dir + "/fail-" + std::to_string(s) + ".zypin";
      std::ofstream(keep, std::ios::binary) << script;
      std::cout << "seed " << s << ": " << why << " (script: " << keep << ")\n";
    }
  }
  std::cout << "cross check: " << count << " scripts from seed " << seed << ", " << compared
            << " compared (" << normal << " ran to the end; " << terms
            << " printed coefficients), " << skipped
            << " skipped after an overflow report of zyprat\n";
  std::cout << "zyprat's endings:";
  for (const auto& [what, n] : endings) std::cout << " " << what << " " << n << ";";
  std::cout << "\n" << (count - failed) << " passed, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}
