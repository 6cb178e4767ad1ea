// The system's own file system on POSIX systems: the calls themselves.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <stdlib.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#ifdef __linux__
#include <acl/libacl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>

#include "posix_access_lists.h"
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
  s.links = static_cast<std::uint64_t>(st.st_nlink);
  return s;
}

bool unsupported(int err) {
  return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

// A list of names or a value, asked for again while it grows between asking its size and
// reading it.
template <class F>
int readGrowing(std::string& into, F f) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const ssize_t size = f(nullptr, 0);
    if (size < 0) return -1;
    into.resize(static_cast<std::size_t>(size));
    const ssize_t got = f(into.data(), into.size());
    if (got >= 0) {
      into.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return -1;
  }
  return -1;
}

// User attributes, and those of the system (security labels) and of programs with privileges,
// which are only looked at; the access list itself is read on its own.
int readAttributes(const char* path, ExtendedAccess& out) {
  std::string names;
  if (readGrowing(names, [&](char* b, std::size_t n) { return ::listxattr(path, b, n); }) != 0)
    return unsupported(errno) ? 0 : -1;
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    const bool user = name.rfind("user.", 0) == 0;
    if (!user && name.rfind("security.", 0) != 0 && name.rfind("trusted.", 0) != 0) continue;
    std::string value;
    if (readGrowing(value, [&](char* b, std::size_t n) {
          return ::getxattr(path, name.c_str(), b, n);
        }) != 0) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return -1;
    }
    (user ? out.attributes : out.systemAttributes).emplace_back(name, std::move(value));
  }
  return 0;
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
  int cloneFile(int to, int from) override {
    return ::ioctl(to, FICLONE, from);
  }
  int defaultAccessBits(const char* folder, mode_t& bits) override {
    return defaultListBits(folder, bits);
  }
  int grantUser(int fd, std::uint32_t user, mode_t bits, bool withoutOwningGroup) override {
    return addUserEntry(fd, user, bits, withoutOwningGroup);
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
  int readExtendedAccess(const char* path, ExtendedAccess& out) override {
    out = {};
    return readAccessList(path, out) == 0 && readAttributes(path, out) == 0 ? 0 : -1;
  }
  int writeExtendedAccess(int fd, const ExtendedAccess& access) override {
    if (!access.accessList.empty()) {
      std::vector<unsigned char> external = access.accessList;
      const acl_t acl = ::acl_copy_int(external.data());
      if (acl == nullptr) return -1;
      const int r = ::acl_set_fd(fd, acl);
      const int err = errno;
      ::acl_free(acl);
      errno = err;
      if (r != 0) return -1;
    }
    for (const auto& [name, value] : access.attributes)
      if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return -1;
    return 0;
  }
};
}  // namespace

FileSystem& realFileSystem() {
  static RealFileSystem real;
  return real;
}

std::uint32_t currentUser() {
  return ::geteuid();
}

std::string userName(std::uint32_t owner) {
  std::vector<char> buf(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(owner, &entry, buf.data(), buf.size(), &found) != 0 || found == nullptr)
    return {};
  return found->pw_name;
}
}  // namespace sys
