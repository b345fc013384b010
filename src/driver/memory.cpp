// Large zero-filled blocks for the tables and the work memory of long
// operations. A block of some megabytes is mapped on its own, so that the
// pages a run never touches cost nothing and a freed block goes back to
// the system whole; smaller ones come from calloc. (Huge pages were tried:
// on virtual machines their first use costs several times what they save.)
#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "driver/state.h"

namespace zyp {

namespace {
constexpr size_t kMapMin = size_t{4} << 20;
}

void* block_alloc(size_t bytes) {
  if (bytes >= kMapMin) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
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
