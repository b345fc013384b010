// The threads of a run: how many by default, the loop that shares tasks
// among them (OpenMP; without it, the tasks run one after another), and
// the pieces of large term loops.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "driver/driver.h"

namespace zyp {

int usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n < 1 ? 1 : n > kMaxThreads ? kMaxThreads : n;
}

void run_threads(int threads, int tasks, const std::function<void(int, int)>& f) {
#ifdef _OPENMP
  if (threads > 1 && tasks > 1) {
    // Threads the region starts take the mask of the thread that starts
    // them: every signal is held while it does, and the run's own thread
    // takes its mask back as soon as it is inside.
    sigset_t all, own;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &own);
#pragma omp parallel num_threads(threads)
    {
      const int me = omp_get_thread_num();
      pthread_sigmask(me == 0 ? SIG_SETMASK : SIG_BLOCK, me == 0 ? &own : &all, nullptr);
#pragma omp for schedule(dynamic, 1)
      for (int t = 0; t < tasks; ++t) f(me, t);
    }
    return;
  }
#endif
  for (int t = 0; t < tasks; ++t) f(0, t);
}

size_t term_pieces(const State& S, size_t n) {
  const size_t grain = S.thread_pairs != 0 ? S.thread_pairs : kTermPiecesMin;
  if (S.threads < 2 || n < grain || n < 2) return 0;
  return std::min<size_t>(static_cast<size_t>(S.threads) * 4, n);
}

void run_term_pieces(const State& S, int first, size_t n, size_t np,
                     const std::function<void(size_t, int, int)>& f) {
  run_threads(S.threads, static_cast<int>(np), [&](int, int p) {
    const size_t q = static_cast<size_t>(p);
    f(q, first + static_cast<int>(n * q / np), first + static_cast<int>(n * (q + 1) / np));
  });
}

void give_back_pages(const State& S, void* p, size_t bytes) {
#ifdef MADV_DONTNEED
  if (S.threads < 2 || bytes < kGiveBackMin) return;
  const long ps = sysconf(_SC_PAGESIZE);
  if (ps <= 0) return;
  const auto page = static_cast<uintptr_t>(ps);
  const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + page - 1) / page * page;
  const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + bytes) / page * page;
  if (e <= b) return;
  // Pieces of 4 MB, whole pages each; more threads than a few only wait
  // for each other in the kernel.
  const uintptr_t piece = (uintptr_t{4} << 20) / page * page;
  const int n = static_cast<int>((e - b + piece - 1) / piece);
  run_threads(std::min(S.threads, kGiveBackThreads), n, [&](int, int i) {
    const uintptr_t f = b + static_cast<uintptr_t>(i) * piece;
    madvise(reinterpret_cast<void*>(f), std::min(piece, e - f), MADV_DONTNEED);
  });
#else
  (void)S;
  (void)p;
  (void)bytes;
#endif
}

}  // namespace zyp
