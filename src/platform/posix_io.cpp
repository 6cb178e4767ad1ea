/*
 * Passes file calls to the system after asking the fault seam, which can make a call fail or
 * shorten a transfer. Opening records the descriptor's path in one process-wide table; read,
 * write, fsync and close look it up there to tell the seam which file is meant, and closing erases
 * it.
 */
#include "posix_io.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "file_seam.h"

namespace posix {
namespace {
// The path each open descriptor was opened by, so that faults can be aimed at one file.
std::unordered_map<int, std::string>& openPaths() {
  static std::unordered_map<int, std::string> paths;
  return paths;
}
const char* pathOf(int fd) {
  const auto it = openPaths().find(fd);
  // Null for a descriptor that was not opened here or is already closed.
  return it == openPaths().end() ? nullptr : it->second.c_str();
}
int remember(int fd, const char* path) {
  if (fd >= 0) openPaths()[fd] = path;
  return fd;
}

template <class F>
auto retry(F f) {
  for (;;) {
    auto r = f();
    // errno counts only after a negative result, as a successful call does not reset it.
    if (r >= 0 || errno != EINTR) return r;
  }
}
}  // namespace

int open(const char* path, int flags, mode_t mode) {
  if (fileseam::shouldFail(FileOp::Open, path)) return -1;
  return remember(retry([&] { return ::open(path, flags | O_CLOEXEC, mode); }), path);
}

int mkstemp(char* pattern) {
  if (fileseam::shouldFail(FileOp::Open, pattern)) return -1;
  // By now the pattern holds the real name, so the table does too; the seam saw the unfilled one.
  return remember(::mkostemp(pattern, O_CLOEXEC), pattern);
}

ssize_t read(int fd, void* buf, std::size_t n) {
  // With n = 4096 and a limit of 100, the system is asked for 100 bytes.
  const std::ptrdiff_t limit = fileseam::transferLimit(FileOp::Read, pathOf(fd), n);
  if (limit < 0) return -1;
  return retry([&] { return ::read(fd, buf, static_cast<std::size_t>(limit)); });
}

ssize_t write(int fd, const void* buf, std::size_t n) {
  const std::ptrdiff_t limit = fileseam::transferLimit(FileOp::Write, pathOf(fd), n);
  if (limit < 0) return -1;
  return retry([&] { return ::write(fd, buf, static_cast<std::size_t>(limit)); });
}

int close(int fd) {
  // The descriptor is released even when the seam reports a failure, as close(2) does.
  const bool fail = fileseam::shouldFail(FileOp::Close, pathOf(fd));
  // Erased first, because the system may hand out the same number again as soon as it is closed.
  openPaths().erase(fd);
  const int r = ::close(fd);
  if (fail) {
    errno = EIO;
    return -1;
  }
  return r;
}

void closeQuietly(int fd) {
  openPaths().erase(fd);
  ::close(fd);
}

int fsync(int fd) {
  if (fileseam::shouldFail(FileOp::Fsync, pathOf(fd))) return -1;
  // The seam comes first, so injected failures show even when syncing is off.
  if (!fileseam::durableSync()) return 0;
  return retry([&] { return ::fsync(fd); });
}

int rename(const char* from, const char* to) {
  if (fileseam::shouldFail(FileOp::Rename, from)) return -1;
  return ::rename(from, to);
}

int unlink(const char* path) {
  if (fileseam::shouldFail(FileOp::Delete, path)) return -1;
  return ::unlink(path);
}

int mkdir(const char* path, mode_t mode) {
  if (fileseam::shouldFail(FileOp::Mkdir, path)) return -1;
  return ::mkdir(path, mode);
}

}  // namespace posix
