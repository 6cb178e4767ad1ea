// The system's own file system on POSIX systems: the calls themselves.
#include <dirent.h>
#include <fcntl.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "system_calls.h"

namespace sys {
namespace {
template <class F>
auto retry(F f) {
  for (;;) {
    auto r = f();
    if (r >= 0 || errno != EINTR) return r;
  }
}

Status statusOf(const struct stat& st) {
  Status s;
  if (S_ISREG(st.st_mode))
    s.type = Status::Type::Regular;
  else if (S_ISDIR(st.st_mode))
    s.type = Status::Type::Folder;
  else if (S_ISLNK(st.st_mode))
    s.type = Status::Type::Symlink;
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.permissions = st.st_mode & 07777;
  s.owner = st.st_uid;
  s.group = st.st_gid;
  const auto ns = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  s.modifyTime = ns(st.st_mtim);
  s.changeTime = ns(st.st_ctim);
  return s;
}

class RealFileSystem final : public FileSystem {
 public:
  int open(const char* path, int flags, mode_t mode) override {
    return retry([&] { return ::open(path, flags | O_CLOEXEC, mode); });
  }
  int mkstemp(char* pattern) override { return ::mkostemp(pattern, O_CLOEXEC); }
  ssize_t read(int fd, void* buf, std::size_t n) override {
    return retry([&] { return ::read(fd, buf, n); });
  }
  ssize_t write(int fd, const void* buf, std::size_t n) override {
    return retry([&] { return ::write(fd, buf, n); });
  }
  int close(int fd) override { return ::close(fd); }
  int fsync(int fd) override {
    return retry([&] { return ::fsync(fd); });
  }
  int rename(const char* from, const char* to) override { return ::rename(from, to); }
  int unlink(const char* path) override { return ::unlink(path); }
  int mkdir(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
  int rmdir(const char* path) override { return ::rmdir(path); }
  int fstat(int fd, Status& out) override {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    out = statusOf(st);
    return 0;
  }
  int stat(const char* path, Status& out) override {
    struct stat st;
    if (::stat(path, &st) != 0) return -1;
    out = statusOf(st);
    return 0;
  }
  int lstat(const char* path, Status& out) override {
    struct stat st;
    if (::lstat(path, &st) != 0) return -1;
    out = statusOf(st);
    return 0;
  }
  off_t lseek(int fd, off_t offset, int whence) override { return ::lseek(fd, offset, whence); }
  int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int fchown(int fd, std::uint32_t owner, std::uint32_t group) override {
    return ::fchown(fd, owner, group);
  }
  int lockExclusive(int fd) override {
    // flock belongs to the open file description and goes with the last descriptor of it,
    // which the kernel closes when the process dies.
    return retry([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
  }
  int lockShared(int fd) override {
    return retry([&] { return ::flock(fd, LOCK_SH | LOCK_NB); });
  }
  int link(const char* from, const char* to) override { return ::link(from, to); }
  int replaceBlocked(const char* path) override {
    // A file its owner may not write is kept from changes on purpose, as the read-only attribute
    // keeps it on Windows; a link counts as a name, not by what it leads to.
    struct stat named;
    if (::lstat(path, &named) == 0 && S_ISREG(named.st_mode) && (named.st_mode & S_IWUSR) == 0) {
      errno = EROFS;
      return -1;
    }
#ifdef __linux__
    // The flags are asked of the file itself; a name that cannot be opened so (a FIFO, a file
    // we may not read, a file system without the flags) says nothing against replacing it.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    int flags = 0;
    const int r = ::ioctl(fd, FS_IOC_GETFLAGS, &flags);
    ::close(fd);
    if (r == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) {
      errno = EPERM;
      return -1;
    }
#else
    (void)path;
#endif
    return 0;
  }
  bool setDirect(int fd, bool on) override {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    return ::fcntl(fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
  }
  int listFolder(const char* path, std::vector<std::string>& names) override {
    DIR* dir = ::opendir(path);
    if (dir == nullptr) return -1;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    const int err = errno;
    ::closedir(dir);
    errno = err;
    return err == 0 ? 0 : -1;
  }
  mode_t umask() override {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }
};
}  // namespace

FileSystem& realFileSystem() {
  static RealFileSystem real;
  return real;
}
}  // namespace sys
