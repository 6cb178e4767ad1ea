#include "posix_io.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "file_seam.h"

namespace posix {
namespace {
template <class F>
auto retry(F f) {
  for (;;) {
    auto r = f();
    if (r >= 0 || errno != EINTR) return r;
  }
}
}  // namespace

int open(const char* path, int flags, mode_t mode) {
  if (fileseam::shouldFail(FileOp::Open)) return -1;
  return retry([&] { return ::open(path, flags | O_CLOEXEC, mode); });
}

int mkstemp(char* pattern) {
  if (fileseam::shouldFail(FileOp::Open)) return -1;
  return ::mkostemp(pattern, O_CLOEXEC);
}

ssize_t read(int fd, void* buf, std::size_t n) {
  const std::ptrdiff_t limit = fileseam::transferLimit(FileOp::Read, n);
  if (limit < 0) return -1;
  return retry([&] { return ::read(fd, buf, static_cast<std::size_t>(limit)); });
}

ssize_t write(int fd, const void* buf, std::size_t n) {
  const std::ptrdiff_t limit = fileseam::transferLimit(FileOp::Write, n);
  if (limit < 0) return -1;
  return retry([&] { return ::write(fd, buf, static_cast<std::size_t>(limit)); });
}

int close(int fd) {
  // The descriptor is released even when the seam reports a failure, as close(2) does.
  const bool fail = fileseam::shouldFail(FileOp::Close);
  const int r = ::close(fd);
  if (fail) {
    errno = EIO;
    return -1;
  }
  return r;
}

int fsync(int fd) {
  if (fileseam::shouldFail(FileOp::Fsync)) return -1;
  return retry([&] { return ::fsync(fd); });
}

int rename(const char* from, const char* to) {
  if (fileseam::shouldFail(FileOp::Rename)) return -1;
  return ::rename(from, to);
}

int unlink(const char* path) {
  if (fileseam::shouldFail(FileOp::Delete)) return -1;
  return ::unlink(path);
}

int mkdir(const char* path, mode_t mode) {
  if (fileseam::shouldFail(FileOp::Mkdir)) return -1;
  return ::mkdir(path, mode);
}

}  // namespace posix
