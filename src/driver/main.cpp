// Program entry: reads "zypin", runs the script, writes "zypout".
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "driver/zyp.h"

namespace {

// Runs one script held wholly in memory, with now as its clock, and exits with the run's status,
// or with 2 when either file fails.
zyp::DateTime now() {
  using namespace std::chrono;
  auto tp = system_clock::now();
  std::time_t tt = system_clock::to_time_t(tp);
  std::tm lt{};
  localtime_r(&tt, &lt);
  // Milliseconds within the second, cut to hundredths: 1234567 gives 567, then 56, so the field
  // stays within 0..99.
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

}  // namespace

int main() {
  std::ifstream in("zypin", std::ios::binary);
  if (!in) {
    std::cerr << "zyp: cannot open input file \"zypin\": " << std::strerror(errno) << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Opened before the run, so that no script is worked through when zypout cannot be created.
  std::FILE* out = std::fopen("zypout", "wb");
  if (out == nullptr) {
    std::cerr << "zyp: cannot create output file \"zypout\": " << std::strerror(errno) << "\n";
    return 2;
  }
  zyp::RunResult r = zyp::run(text.str(), now);
  bool ok = std::fwrite(r.out.data(), 1, r.out.size(), out) == r.out.size();
  // fclose stands first so that the file is closed even after a short write; buffered bytes may
  // fail only here.
  ok = (std::fclose(out) == 0) && ok;
  if (!ok) {
    std::cerr << "zyp: cannot write output file \"zypout\": " << std::strerror(errno) << "\n";
    return 2;
  }
  return r.status;
}
