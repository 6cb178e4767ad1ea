#pragma once

// A fast hash of bytes read, to tell whether two reads of a file gave the same bytes: not for
// the history (see ContentHash), only to compare reads within one run.
#include <cstddef>
#include <cstdint>
#include <memory>

class QuickHash {
 public:
  QuickHash();
  ~QuickHash();
  QuickHash(const QuickHash&) = delete;
  QuickHash& operator=(const QuickHash&) = delete;

  void add(const void* data, std::size_t size);
  // The hash of everything added so far; more may be added after.
  std::uint64_t value() const;
  // Starts again with nothing added.
  void reset();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
