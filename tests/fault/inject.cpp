// Fault injection for the copies of the programs built for tests/fault
// (zyprat-fault, zypreal-fault, zypbig-fault): linked with
//   -Wl,--wrap=main,--wrap=malloc,--wrap=calloc,--wrap=realloc,...
// it counts the allocations and the output writes that a run makes once main
// has begun, and fails one of them on request.
//
//   ZYP_FAULT_ALLOC=k   the k-th allocation fails (operator new throws
//                       std::bad_alloc, malloc and friends return null with
//                       ENOMEM); only that one: later ones succeed again, so
//                       that the recovery paths run.
//   ZYP_FAULT_WRITE=k   the k-th write of an output fails as a full disk
//                       does: it writes the first half of its bytes, then it
//                       and every later output write fail with ENOSPC.
//   ZYP_FAULT_WRITE_ONCE=1  with ZYP_FAULT_WRITE: the k-th write fails with
//                       EIO and writes nothing; later ones succeed again.
//   ZYP_FAULT_COUNT=file  "ALLOCS WRITES FIRED\n" (FIRED is 1 when the
//                       requested fault struck), written when it strikes and
//                       again at exit.
//
// An allocation is a call of any operator new / new[] (plain, aligned,
// nothrow) or of malloc, calloc, realloc, aligned_alloc, posix_memalign made
// by an object of the program (with a static link that includes the C++
// and C libraries and GMP's default allocator; with a dynamic one, only
// the program's own objects and the operators new). An output write is a
// call of fwrite, fputs, fputc, putc, write or writev, or of fflush or
// fclose on a stream that holds bytes to write, on any stream or descriptor
// open for writing but standard error: the run's messages on standard error
// are how a failure is told, so they are never failed.
// Allocations and writes before main begins (static initializers) and
// after it ends are neither counted nor failed.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>
#include <new>

extern "C" {
int __real_main(int, char**);
void* __real_malloc(size_t);
void* __real_calloc(size_t, size_t);
void* __real_realloc(void*, size_t);
void* __real_aligned_alloc(size_t, size_t);
int __real_posix_memalign(void**, size_t, size_t);
size_t __real_fwrite(const void*, size_t, size_t, FILE*);
int __real_fputs(const char*, FILE*);
int __real_fputc(int, FILE*);
int __real_putc(int, FILE*);
int __real_fflush(FILE*);
int __real_fclose(FILE*);
ssize_t __real_write(int, const void*, size_t);
ssize_t __real_writev(int, const struct iovec*, int);
}

namespace {

bool g_armed = false;     // main is running
long g_allocs = 0;        // allocations counted so far
long g_writes = 0;        // output writes counted so far
long g_fail_alloc = 0;    // the allocation to fail (0: none)
long g_fail_write = 0;    // the output write to fail (0: none)
bool g_write_once = false;
bool g_fired = false;
bool g_disk_full = false; // a sticky write fault has struck
const char* g_count_file = nullptr;

long env_number(const char* name) {
  const char* s = getenv(name);
  return s == nullptr ? 0 : strtol(s, nullptr, 10);
}

// Writes the counts to ZYP_FAULT_COUNT: at exit, and as soon as the fault
// strikes, so that a run that ends by _exit still tells it was reached.
// Neither allocates.
void write_count() {
  if (g_count_file == nullptr) return;
  char buf[80];
  const int n = snprintf(buf, sizeof buf, "%ld %ld %d\n", g_allocs, g_writes, g_fired ? 1 : 0);
  const int fd = open(g_count_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  ssize_t r = __real_write(fd, buf, static_cast<size_t>(n));
  (void)r;
  close(fd);
}

void report_count() {
  g_armed = false;
  write_count();
}

// True when this allocation is the one to fail.
bool alloc_fails() {
  if (!g_armed) return false;
  if (++g_allocs != g_fail_alloc) return false;
  g_fired = true;
  write_count();
  errno = ENOMEM;
  return true;
}

enum class Write { pass, half, fail };

// Streams and descriptors open for writing, but standard error.
bool out_stream(FILE* f) { return f != nullptr && fileno(f) != STDERR_FILENO && __fwritable(f) != 0; }
bool out_fd(int fd) {
  if (fd == STDERR_FILENO) return false;
  const int fl = fcntl(fd, F_GETFL);
  return fl >= 0 && (fl & O_ACCMODE) != O_RDONLY;
}

// What this write does; writes of anything but an output always pass.
Write write_fate(bool output) {
  if (!g_armed || !output) return Write::pass;
  ++g_writes;
  if (g_disk_full) {
    errno = ENOSPC;
    return Write::fail;
  }
  if (g_writes != g_fail_write) return Write::pass;
  g_fired = true;
  write_count();
  if (g_write_once) {
    errno = EIO;
    return Write::fail;
  }
  g_disk_full = true;
  return Write::half;
}

// The bytes a stream holds for writing (glibc's FILE layout).
size_t pending(FILE* f) { return static_cast<size_t>(f->_IO_write_ptr - f->_IO_write_base); }

// A failed flush: the first half of what the stream holds reaches the
// file (half: nothing), the rest is lost, and the stream is marked failed.
int fail_flush(FILE* f, Write w) {
  if (w == Write::half) {
    const size_t n = pending(f) / 2;
    if (n > 0) {
      ssize_t r = __real_write(fileno(f), f->_IO_write_base, n);
      (void)r;
    }
  }
  __fpurge(f);
  f->_flags |= _IO_ERR_SEEN;
  errno = w == Write::half ? ENOSPC : errno;
  return EOF;
}

void* take(size_t n) { return alloc_fails() ? nullptr : __real_malloc(n == 0 ? 1 : n); }

void* take_aligned(size_t n, std::align_val_t a) {
  if (alloc_fails()) return nullptr;
  void* p = nullptr;
  const size_t al = static_cast<size_t>(a) < sizeof(void*) ? sizeof(void*) : static_cast<size_t>(a);
  return __real_posix_memalign(&p, al, n == 0 ? 1 : n) == 0 ? p : nullptr;
}

}  // namespace

extern "C" {

int __wrap_main(int argc, char** argv) {
  g_fail_alloc = env_number("ZYP_FAULT_ALLOC");
  g_fail_write = env_number("ZYP_FAULT_WRITE");
  g_write_once = env_number("ZYP_FAULT_WRITE_ONCE") != 0;
  g_count_file = getenv("ZYP_FAULT_COUNT");
  atexit(report_count);
  g_armed = true;
  const int r = __real_main(argc, argv);
  g_armed = false;
  return r;
}

void* __wrap_malloc(size_t n) { return alloc_fails() ? nullptr : __real_malloc(n); }
void* __wrap_calloc(size_t n, size_t m) { return alloc_fails() ? nullptr : __real_calloc(n, m); }
void* __wrap_realloc(void* p, size_t n) { return alloc_fails() ? nullptr : __real_realloc(p, n); }
void* __wrap_aligned_alloc(size_t a, size_t n) {
  return alloc_fails() ? nullptr : __real_aligned_alloc(a, n);
}
int __wrap_posix_memalign(void** p, size_t a, size_t n) {
  return alloc_fails() ? ENOMEM : __real_posix_memalign(p, a, n);
}

size_t __wrap_fwrite(const void* p, size_t size, size_t count, FILE* f) {
  const Write w = write_fate(out_stream(f));
  if (w == Write::pass) return __real_fwrite(p, size, count, f);
  if (w == Write::fail) {
    const int e = errno;
    fail_flush(f, Write::fail);
    errno = e;
    return 0;
  }
  // Half of the items (and what the stream held before) reach the file.
  const size_t half = count / 2;
  __real_fwrite(p, size, half, f);
  const bool had = pending(f) > 0;
  if (had) __real_fflush(f);
  f->_flags |= _IO_ERR_SEEN;
  errno = ENOSPC;
  return half;
}

int __wrap_fputs(const char* s, FILE* f) {
  const Write w = write_fate(out_stream(f));
  if (w == Write::pass) return __real_fputs(s, f);
  if (w == Write::half) {
    const size_t n = strlen(s) / 2;
    __real_fwrite(s, 1, n, f);
    __real_fflush(f);
  }
  return fail_flush(f, w);
}

int __wrap_fputc(int c, FILE* f) {
  const Write w = write_fate(out_stream(f));
  return w == Write::pass ? __real_fputc(c, f) : fail_flush(f, w);
}

int __wrap_putc(int c, FILE* f) {
  const Write w = write_fate(out_stream(f));
  return w == Write::pass ? __real_putc(c, f) : fail_flush(f, w);
}

int __wrap_fflush(FILE* f) {
  const Write w = write_fate(out_stream(f) && pending(f) > 0);
  return w == Write::pass ? __real_fflush(f) : fail_flush(f, w);
}

int __wrap_fclose(FILE* f) {
  const Write w = write_fate(out_stream(f) && pending(f) > 0);
  if (w == Write::pass) return __real_fclose(f);
  fail_flush(f, w);
  const int e = errno;
  __real_fclose(f);
  errno = e;
  return EOF;
}

ssize_t __wrap_write(int fd, const void* p, size_t n) {
  const Write w = write_fate(n > 0 && out_fd(fd));
  if (w == Write::pass) return __real_write(fd, p, n);
  if (w == Write::half && n / 2 > 0) return __real_write(fd, p, n / 2);
  if (w == Write::half) errno = ENOSPC;
  return -1;
}

ssize_t __wrap_writev(int fd, const struct iovec* v, int n) {
  const Write w = write_fate(out_fd(fd));
  if (w == Write::pass) return __real_writev(fd, v, n);
  if (w == Write::half && n > 0 && v[0].iov_len / 2 > 0)
    return __real_write(fd, v[0].iov_base, v[0].iov_len / 2);
  if (w == Write::half) errno = ENOSPC;
  return -1;
}

}  // extern "C"

// ---- the operators new and delete: all through the counted malloc.

void* operator new(size_t n) {
  void* p = take(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new(size_t n, std::align_val_t a) {
  void* p = take_aligned(n, a);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take_aligned(n, a);
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return take_aligned(n, a);
}

void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
