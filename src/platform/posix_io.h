#pragma once

// Thin wrappers over the POSIX calls the file layer uses. Each asks the fault seam first and
// returns -1 with errno set when the seam says fail; otherwise it behaves like the call itself
// (EINTR retried). read and write may move fewer bytes than asked for, as the calls themselves
// may; callers loop.
#include <sys/types.h>

#include <cstddef>

namespace posix {
int open(const char* path, int flags, mode_t mode = 0);
int mkstemp(char* pattern);
ssize_t read(int fd, void* buf, std::size_t n);
ssize_t write(int fd, const void* buf, std::size_t n);
int close(int fd);
// Closes on a path that already failed: no seam, no result.
void closeQuietly(int fd);
int fsync(int fd);
int rename(const char* from, const char* to);
int unlink(const char* path);
int mkdir(const char* path, mode_t mode);
}  // namespace posix
