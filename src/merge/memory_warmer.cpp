#include "memory_warmer.h"

#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and nothing happens
#endif

namespace {
constexpr std::size_t kStep = 2u << 20;
constexpr std::uintptr_t kPage = 4096;
}  // namespace

void MemoryWarmer::warm(std::vector<Range> ranges) {
  finish();
  thread_ = std::thread([ranges = std::move(ranges)] {
    for (const auto& [begin, size] : ranges) {
      // madvise takes whole pages; the partly used page at the start is in place already.
      const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kPage - 1) / kPage * kPage;
      const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) / kPage * kPage;
      // From the end backwards: the filling thread starts at the front, so the two clear
      // different parts of the range until they meet.
      for (std::uintptr_t end = last; end > first;) {
        const std::uintptr_t p = end - first > kStep ? end - kStep : first;
        if (::madvise(reinterpret_cast<void*>(p), end - p, MADV_POPULATE_WRITE) != 0) return;
        end = p;
      }
    }
  });
}
