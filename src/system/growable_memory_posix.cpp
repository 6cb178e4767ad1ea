#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "growable_memory.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE \
  23  // Linux 5.14; an older kernel refuses it and pages come on first use
#endif

namespace growable {
namespace {
constexpr std::size_t kHugePage = 2u << 20;
}

void* resize(void* old, std::size_t oldBytes, std::size_t bytes) {
  void* p = old == nullptr
                ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                : ::mremap(old, oldBytes, bytes, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) throw std::bad_alloc();
  if (bytes >= kHugePage) {
    // A large block asks for huge pages, and has the kernel provide all its new pages in one
    // go: filling it page by page would take a page fault on every page, and in a virtual
    // machine each fault costs far more than the page itself.
    const std::size_t inPlace = old == nullptr ? 0 : oldBytes;
    ::madvise(p, bytes, MADV_HUGEPAGE);
    ::madvise(static_cast<std::uint8_t*>(p) + inPlace, bytes - inPlace, MADV_POPULATE_WRITE);
  }
  return p;
}

void release(void* block, std::size_t bytes) noexcept {
  if (block != nullptr) ::munmap(block, bytes);
}
}  // namespace growable
