// Program entry: reads "zypin", runs the script, writes "zypout".
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "monitor/monitor.h"

namespace {

zyp::DateTime now() {
  using namespace std::chrono;
  auto tp = system_clock::now();
  std::time_t tt = system_clock::to_time_t(tp);
  std::tm lt{};
  localtime_r(&tt, &lt);
  auto cs = duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000 / 10;
  zyp::DateTime d;
  d.year = lt.tm_year + 1900;
  d.month = lt.tm_mon + 1;
  d.day = lt.tm_mday;
  d.hour = lt.tm_hour;
  d.minute = lt.tm_min;
  d.second = lt.tm_sec;
  d.hundredths = static_cast<int>(cs);
  return d;
}

// The whole text of "zypin"; false when it cannot be opened or read (a
// folder of that name opens but does not read).
bool slurp(std::string& text) {
  std::FILE* in = std::fopen("zypin", "rb");
  if (in == nullptr) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
  const bool ok = std::ferror(in) == 0;
  std::fclose(in);
  return ok;
}

}  // namespace

// Exit status: 0 after a normal end, 1 after a fatal report, 2 when a file
// cannot be opened, read or written (nothing is run or written then).
int main() {
  std::string text;
  if (!slurp(text)) {
    std::cerr << "zyp: cannot read input file \"zypin\": " << std::strerror(errno) << "\n";
    return 2;
  }
  std::FILE* out = std::fopen("zypout", "wb");
  if (out == nullptr) {
    std::cerr << "zyp: cannot create output file \"zypout\": " << std::strerror(errno) << "\n";
    return 2;
  }
  zyp::RunResult r = zyp::run(text, now);
  bool ok = std::fwrite(r.out.data(), 1, r.out.size(), out) == r.out.size();
  ok = (std::fclose(out) == 0) && ok;
  if (!ok) {
    std::cerr << "zyp: cannot write output file \"zypout\": " << std::strerror(errno) << "\n";
    return 2;
  }
  return r.status;
}
