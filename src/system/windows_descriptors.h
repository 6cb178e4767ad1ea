#pragma once

// The descriptors the Windows file system hands out: small numbers that stand for HANDLEs, so
// that the file layer speaks of open files as on every system.
#include <windows.h>

#include <deque>
#include <mutex>
#include <string>

namespace sys {

struct Open {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool append = false;
  bool folder = false;
};

// Descriptor n stands for slots[n - kFirst]; the first three numbers stay clear of the
// standard streams'.
constexpr int kFirst = 3;

class Descriptors {
 public:
  int add(const Open& o) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].handle == INVALID_HANDLE_VALUE) {
        slots_[i] = o;
        return static_cast<int>(i) + kFirst;
      }
    slots_.push_back(o);
    return static_cast<int>(slots_.size()) - 1 + kFirst;
  }
  // The open file behind fd, or nullptr with errno EBADF.
  Open* find(int fd) {
    std::lock_guard lock(mutex_);
    const std::size_t i = static_cast<std::size_t>(fd - kFirst);
    if (fd < kFirst || i >= slots_.size() || slots_[i].handle == INVALID_HANDLE_VALUE) {
      errno = EBADF;
      return nullptr;
    }
    return &slots_[i];
  }
  HANDLE remove(int fd) {
    Open* o = find(fd);
    if (o == nullptr) return INVALID_HANDLE_VALUE;
    std::lock_guard lock(mutex_);
    const HANDLE h = o->handle;
    o->handle = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  std::mutex mutex_;
  std::deque<Open> slots_;  // grows without moving what the pointers handed out point at
};

// The process's one table of descriptors.
Descriptors& descriptors();

// CreateFileW's creation disposition and access for open flags.
DWORD creationOf(int flags);
DWORD accessOf(int flags);

// Six characters for a temporary name, different on every call and in every process.
std::string uniqueSuffix();

}  // namespace sys
