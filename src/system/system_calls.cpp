/*
 * Passes each file call on to the installed FileSystem, and asks the fault seam first for those
 * that count as operations. A simulated failure returns -1 before the file system is reached; only
 * close still does its work. Calls on a descriptor get their path from fileseam::pathOf, so open
 * and mkstemp report what they opened and both closing calls report the end of it. The quiet
 * variants and the metadata calls go straight through.
 */
#include "system_calls.h"

#include <cerrno>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "file_seam.h"

namespace sys {
namespace {
// Returns a reference to the pointer itself, so that install can replace it. The real file system
// is chosen on first use, which lets static initialisers elsewhere make calls too.
FileSystem*& current() {
  static FileSystem* fs = &realFileSystem();
  return fs;
}
FileSystem& fs() {
  return *current();
}

}  // namespace

// Descriptors opened earlier are not carried over: later calls on them go to the new file system.
// The pointer has no lock, so no other thread may be making calls meanwhile.
void install(FileSystem* fs) {
  current() = fs != nullptr ? fs : &realFileSystem();
}

int open(const char* path, int flags, mode_t mode) {
  if (fileseam::shouldFail(FileOp::Open, path)) return -1;
  return fileseam::opened(fs().open(path, flags, mode), path);
}

int mkstemp(char* pattern) {
  if (fileseam::shouldFail(FileOp::Open, pattern)) return -1;
  return fileseam::opened(fs().mkstemp(pattern), pattern);
}

// The limit may be below n: asked for 4096 bytes with a limit of 100, the file system sees a
// request for 100, and the caller's loop fetches the rest.
ssize_t read(int fd, void* buf, std::size_t n) {
  const std::ptrdiff_t limit = fileseam::transferLimit(FileOp::Read, fileseam::pathOf(fd), n);
  if (limit < 0) return -1;
  return fs().read(fd, buf, static_cast<std::size_t>(limit));
}

ssize_t write(int fd, const void* buf, std::size_t n) {
  const std::ptrdiff_t limit = fileseam::transferLimit(FileOp::Write, fileseam::pathOf(fd), n);
  if (limit < 0) return -1;
  return fs().write(fd, buf, static_cast<std::size_t>(limit));
}

int close(int fd) {
  // The descriptor is released even when the seam reports a failure, as close(2) does.
  const bool fail = fileseam::shouldFail(FileOp::Close, fileseam::pathOf(fd));
  // Comes after pathOf has used the entry, and before the real close frees the number for another
  // open to reuse.
  fileseam::closed(fd);
  const int r = fs().close(fd);
  // Set after the real close, which could otherwise overwrite errno.
  if (fail) {
    errno = EIO;
    return -1;
  }
  return r;
}

void closeQuietly(int fd) {
  fileseam::closed(fd);
  // Keeps the errno of the failure that led here for the caller to report.
  const int err = errno;
  fs().close(fd);
  errno = err;
}

int fsync(int fd) {
  if (fileseam::shouldFail(FileOp::Fsync, fileseam::pathOf(fd))) return -1;
  // Reports success without syncing; simulated failures, asked for above, still happen.
  if (!fileseam::durableSync()) return 0;
  return fs().fsync(fd);
}

int rename(const char* from, const char* to) {
  if (fileseam::shouldFail(FileOp::Rename, from)) return -1;
  return fs().rename(from, to);
}

int unlink(const char* path) {
  if (fileseam::shouldFail(FileOp::Delete, path)) return -1;
  return fs().unlink(path);
}

void unlinkQuietly(const char* path) {
  const int err = errno;
  fs().unlink(path);
  errno = err;
}

int mkdir(const char* path, mode_t mode) {
  if (fileseam::shouldFail(FileOp::Mkdir, path)) return -1;
  return fs().mkdir(path, mode);
}

int rmdir(const char* path) {
  if (fileseam::shouldFail(FileOp::Delete, path)) return -1;
  return fs().rmdir(path);
}

int lockExclusive(int fd) {
  if (fileseam::shouldFail(FileOp::Lock, fileseam::pathOf(fd))) return -1;
  return fs().lockExclusive(fd);
}

int lockShared(int fd) {
  if (fileseam::shouldFail(FileOp::Lock, fileseam::pathOf(fd))) return -1;
  return fs().lockShared(fd);
}

// With mode 0, this suits existing files only.
int openQuietly(const char* path, int flags) {
  return fs().open(path, flags, 0);
}

int lockExclusiveQuietly(int fd) {
  return fs().lockExclusive(fd);
}

int link(const char* from, const char* to) {
  if (fileseam::shouldFail(FileOp::Link, from)) return -1;
  return fs().link(from, to);
}

int replaceBlocked(const char* path) {
  return fs().replaceBlocked(path);
}

int fstat(int fd, Status& st) {
  return fs().fstat(fd, st);
}
int stat(const char* path, Status& st) {
  return fs().stat(path, st);
}
int lstat(const char* path, Status& st) {
  return fs().lstat(path, st);
}
off_t lseek(int fd, off_t offset, int whence) {
  return fs().lseek(fd, offset, whence);
}
int fchmod(int fd, mode_t mode) {
  return fs().fchmod(fd, mode);
}
int fchown(int fd, std::uint32_t owner, std::uint32_t group) {
  return fs().fchown(fd, owner, group);
}
bool setDirect(int fd, bool on) {
  return fs().setDirect(fd, on);
}

int defaultAccessBits(const char* folder, mode_t& bits) {
  return fs().defaultAccessBits(folder, bits);
}

int grantUser(int fd, std::uint32_t user, mode_t bits, bool withoutOwningGroup) {
  if (fileseam::shouldFail(FileOp::Access, fileseam::pathOf(fd))) return -1;
  return fs().grantUser(fd, user, bits, withoutOwningGroup);
}

// The target comes first, unlike in rename and link; the seam is asked about the source.
int cloneFile(int to, int from) {
  if (fileseam::shouldFail(FileOp::Copy, fileseam::pathOf(from))) return -1;
  return fs().cloneFile(to, from);
}

int listFolder(const char* path, std::vector<std::string>& names) {
  if (fileseam::shouldFail(FileOp::Open, path)) return -1;
  return fs().listFolder(path, names);
}

mode_t umask() {
  return fs().umask();
}

int readExtendedAccess(const char* path, ExtendedAccess& out) {
  return fs().readExtendedAccess(path, out);
}

int writeExtendedAccess(int fd, const ExtendedAccess& access) {
  if (fileseam::shouldFail(FileOp::Access, fileseam::pathOf(fd))) return -1;
  return fs().writeExtendedAccess(fd, access);
}

}  // namespace sys
