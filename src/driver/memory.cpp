// Large zero-filled blocks for the tables and the work memory of long
// operations. A block of some megabytes is mapped on its own (and given
// back whole when freed); one of tens of megabytes is marked for huge
// pages where the system offers them, so that filling it costs a page
// fault per 2 MiB instead of per 4 KiB (a large product touches hundreds
// of megabytes for the first time). Smaller ones come from calloc.
#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "driver/state.h"

namespace zyp {

namespace {
constexpr size_t kMapMin = size_t{4} << 20;
// Huge pages only for blocks so large that the part of a huge page left
// unused at the end of what is touched does not count.
constexpr size_t kHugeMin = size_t{32} << 20;
}

void* block_alloc(size_t bytes) {
  if (bytes >= kMapMin) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugeMin) madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
  }
  void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void block_free(void* p, size_t bytes) {
  if (p == nullptr) return;
  if (bytes >= kMapMin) {
    munmap(p, bytes);
  } else {
    std::free(p);
  }
}

}  // namespace zyp
