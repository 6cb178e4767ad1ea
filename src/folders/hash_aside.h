#pragma once

// A content hash fed on another thread: the caller hands over one block after another and goes
// on with the next while the last one is hashed.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "content_hash.h"

class HashAside {
 public:
  HashAside() = default;
  // Waits for the block in hand: it may be freed once this returns.
  ~HashAside();
  HashAside(const HashAside&) = delete;
  HashAside& operator=(const HashAside&) = delete;

  // Adds the bytes after the block in hand, on the other thread; they must stay as they are until
  // the next add(), wait() or hex() returns.
  void add(const void* data, std::size_t size);
  // The same on this thread, for a block too small to be worth handing over.
  void addHere(const void* data, std::size_t size);
  // Until the block in hand is added; throws what adding it threw.
  void wait();
  // The hash of everything added.
  std::string hex();

 private:
  void run();
  ContentHash hash_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const void* data_ = nullptr;
  std::size_t size_ = 0;
  bool busy_ = false, stop_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: started after everything it uses, joined before it goes
};
