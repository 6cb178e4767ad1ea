/*
 * Hashes blocks on a second thread, one at a time and in the order they were added. busy_ marks
 * who may touch hash_: the worker while it is set, the caller once wait() has seen it cleared.
 */
#include "hash_aside.h"

HashAside::~HashAside() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HashAside::add(const void* data, std::size_t size) {
  wait();
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  {
    std::lock_guard lock(mutex_);
    data_ = data, size_ = size, busy_ = true;
  }
  changed_.notify_all();
}

void HashAside::addHere(const void* data, std::size_t size) {
  wait();
  hash_.add(data, size);
}

void HashAside::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  // Clears the failure while throwing it, so it is reported once and the next wait() passes.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

std::string HashAside::hex() {
  wait();
  return hash_.hex();
}

void HashAside::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stop_; });
    if (!busy_) return;
    // Hashes without the lock; busy_ stays set meanwhile, which holds back add(), addHere() and
    // hex().
    lock.unlock();
    std::exception_ptr failure;
    try {
      hash_.add(data_, size_);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failure_ = failure;
    busy_ = false;
    changed_.notify_all();
  }
}
