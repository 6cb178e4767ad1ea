#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

// Has the kernel provide and clear fresh memory on another core, ahead of the thread that is
// about to fill it. It never reads or writes the memory itself, so it cannot change what the
// filling thread puts there; finish() (or the destructor) waits for it, and must come before the
// memory is released or moved.
class MemoryWarmer {
 public:
  using Range = std::pair<std::uint8_t*, std::size_t>;
  ~MemoryWarmer() { finish(); }
  void warm(std::vector<Range> ranges);
  void finish() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};
