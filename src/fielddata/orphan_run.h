#pragma once

#include <cstdint>

// Consecutive records with one key that names no field record: the consistency check shows one
// box for them, naming the first, and removes them all.
struct OrphanRun {
  std::uint32_t first = 0;
  std::uint32_t end = 0;  // one past the last
  long long index = 0;    // SchlagIndex and Teil as the records hold them
  long long teil = 0;
};
