#include "file_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "file_error.h"
#include "file_seam.h"
#include "posix_io.h"

namespace {
constexpr std::size_t kCopyChunk = 1 << 20;
constexpr std::size_t kWriteChunk = 8 << 20;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kDirectMinimum = 4 << 20;

mode_t currentUmask() {
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

void syncFolder(const std::string& folder) {
  const int fd = posix::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) throwErrno();
  const int r = posix::fsync(fd);
  const int err = errno;
  posix::closeQuietly(fd);
  if (r != 0) throw FileError(errnoText(err));
}
}  // namespace

bool fileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::uint64_t fileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) throwErrno();
  return static_cast<std::uint64_t>(st.st_size);
}

void deleteFile(const std::string& path) {
  if (posix::unlink(path.c_str()) != 0) throwErrno();
}

void renameFile(const std::string& from, const std::string& to) {
  if (posix::rename(from.c_str(), to.c_str()) != 0) throwErrno();
}

void createFolder(const std::string& path) {
  if (posix::mkdir(path.c_str(), 0777) != 0) throwErrno();
}

void createFolders(const std::string& path) {
  if (path.empty() || folderExists(path)) return;
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::string parent = folderOf(trimmed);
  if (!parent.empty() && parent != trimmed) createFolders(parent);
  if (posix::mkdir(trimmed.c_str(), 0777) == 0) return;
  // Someone else may have made it meanwhile; a file of that name is no folder, though.
  if (errno != EEXIST) throwErrno();
  if (!folderExists(trimmed)) throw FileError(errnoText(ENOTDIR));
}

void copyFile(const std::string& from, const std::string& to) {
  if (fileseam::shouldFail(FileOp::Copy, from.c_str())) throwErrno();
  int in = posix::open(from.c_str(), O_RDONLY);
  if (in < 0) throwErrno();
  try {
    AtomicFileWriter out(to);
    std::vector<char> buf(kCopyChunk);
    for (;;) {
      const ssize_t n = posix::read(in, buf.data(), buf.size());
      if (n < 0) throwErrno();
      if (n == 0) break;
      out.write(buf.data(), static_cast<std::size_t>(n));
    }
    // The source is closed before the target is replaced, so that no failure can be reported
    // for a copy that already took place.
    const int fd = in;
    in = -1;
    if (posix::close(fd) != 0) throwErrno();
    out.commit();
  } catch (...) {
    if (in >= 0) posix::closeQuietly(in);
    throw;
  }
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(std::move(target)) {
  const std::string folder = folderOf(target_);
  temp_ = (folder.empty() ? std::string() : (folder == "/" ? folder : folder + "/")) + "." +
          fileNameOf(target_) + ".tmp-XXXXXX";
  fd_ = posix::mkstemp(temp_.data());
  if (fd_ < 0) {
    temp_.clear();
    throwErrno();
  }
  // A new file gets the usual bits; a replaced one keeps its own.
  struct stat st;
  const mode_t mode =
      ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~currentUmask());
  ::fchmod(fd_, mode);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (!committed_) discard();
}

void AtomicFileWriter::discard() noexcept {
  if (fd_ >= 0) posix::closeQuietly(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void AtomicFileWriter::writeBuffered(const char* p, std::size_t size) {
  while (size > 0) {
    const std::size_t chunk = size < kWriteChunk ? size : kWriteChunk;
    const ssize_t n = posix::write(fd_, p, chunk);
    if (n < 0) throwErrno();
    if (n == 0) throw FileError(errnoText(ENOSPC));
    p += n;
    size -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
}

// Large blocks that start on a page go to the disk directly instead of through the page cache:
// the file is synced anyway, and copying hundreds of megabytes into fresh cache pages first
// costs more than the disk write itself. Where the file system does not take direct writes, or
// a write comes back short of a whole page, the rest goes the ordinary way.
std::size_t AtomicFileWriter::writeDirect(const char* p, std::size_t size) {
  const std::size_t aligned = size / kPage * kPage;
  if (aligned < kDirectMinimum || written_ % kPage != 0 ||
      reinterpret_cast<std::uintptr_t>(p) % kPage != 0)
    return 0;
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_DIRECT) != 0) return 0;
  std::size_t done = 0;
  while (done < aligned) {
    const std::size_t chunk = std::min(aligned - done, kWriteChunk);
    const ssize_t n = posix::write(fd_, p + done, chunk);
    if (n < 0 && errno == EINVAL && done == 0) break;  // no direct writes here
    if (n < 0) {
      const int err = errno;
      ::fcntl(fd_, F_SETFL, flags);
      throw FileError(errnoText(err));
    }
    if (n == 0) {
      ::fcntl(fd_, F_SETFL, flags);
      throw FileError(errnoText(ENOSPC));
    }
    done += static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
    if (static_cast<std::size_t>(n) % kPage != 0) break;
  }
  ::fcntl(fd_, F_SETFL, flags);
  return done;
}

void AtomicFileWriter::write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  const std::size_t direct = writeDirect(p, size);
  writeBuffered(p + direct, size - direct);
}

void AtomicFileWriter::commit() {
  if (posix::fsync(fd_) != 0) throwErrno();
  const int fd = fd_;
  fd_ = -1;
  if (posix::close(fd) != 0) throwErrno();
  if (posix::rename(temp_.c_str(), target_.c_str()) != 0) throwErrno();
  committed_ = true;
  temp_.clear();
  syncFolder(folderOf(target_));
}

void writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
  AtomicFileWriter out(path);
  out.write(data, size);
  out.commit();
}
