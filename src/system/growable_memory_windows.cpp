#include <cstring>
#include <new>

#include "growable_memory.h"
#include "windows_support.h"

// Windows cannot move reserved pages to a larger range, so a growing block is copied; the lists
// are sized once from the files' lengths, so that happens rarely.
namespace growable {
void* resize(void* old, std::size_t oldBytes, std::size_t bytes) {
  void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (p == nullptr) throw std::bad_alloc();
  if (old != nullptr) {
    std::memcpy(p, old, oldBytes < bytes ? oldBytes : bytes);
    release(old, oldBytes);
  }
  return p;
}

void release(void* block, std::size_t) noexcept {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}
}  // namespace growable
