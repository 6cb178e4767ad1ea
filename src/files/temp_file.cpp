#include "temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "file_error.h"
#include "file_seam.h"
#include "file_services.h"
#include "listing_rules.h"
#include "path_rules.h"
#include "stop_request.h"
#include "system_calls.h"
#include "text.h"

namespace {
constexpr std::size_t kCopyChunk = 1 << 20;
constexpr std::size_t kWriteChunk = 8 << 20;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kDirectMinimum = 4 << 20;
const char* const kTempMarker = ".tmp-";

using Type = sys::Status::Type;
}  // namespace

namespace {
// A temporary name for finalPath without its six last characters.
std::string temporaryStem(const std::string& finalPath) {
  const std::string name = fileNameOf(finalPath);
  const std::string own = name.rfind(kOwnNamePrefix, 0) == 0 ? name : kOwnNamePrefix + ("-" + name);
  return pathIn(folderOf(finalPath), own + kTempMarker);
}
}  // namespace

TempFile::TempFile(const std::string& finalPath, const std::string& accessFrom,
                   mode_t newFileLimit) {
  std::string pattern = temporaryStem(finalPath) + "XXXXXX";
  fd_ = sys::mkstemp(pattern.data());
  if (fd_ < 0) throwErrno();
  path_ = pattern;
  // Only a regular file lends its owner and bits: a device or FIFO of that name says nothing
  // about how our data file should be kept.
  sys::Status from;
  try {
    if (!accessFrom.empty() && sys::stat(accessFrom.c_str(), from) == 0 &&
        from.type == Type::Regular)
      takeAccessOf(accessFrom, from);
    else
      takeNewFileBits(folderOf(finalPath), newFileLimit);
  } catch (...) {
    discard();
    throw;
  }
}

void TempFile::setPermissions(mode_t bits) {
  if (sys::fchmod(fd_, bits & 0666) != 0) throwErrno();
}

TempFile::~TempFile() {
  discard();
}

bool TempFile::isTemporaryName(const std::string& name) {
  // ".schlagmerge" + "-" name or the rest of our own name + ".tmp-" + six characters.
  const auto marker = name.rfind(kTempMarker);
  const std::size_t prefix = std::char_traits<char>::length(kOwnNamePrefix);
  return name.rfind(kOwnNamePrefix, 0) == 0 && marker != std::string::npos && marker > prefix &&
         name.size() == marker + 5 + 6;
}

void TempFile::discard() noexcept {
  if (fd_ >= 0) sys::closeQuietly(fd_);
  fd_ = -1;
  if (!path_.empty()) sys::unlinkQuietly(path_.c_str());
  path_.clear();
}

void TempFile::writeBuffered(const char* p, std::size_t size) {
  while (size > 0) {
    stoprequest::checkpoint();
    const std::size_t chunk = size < kWriteChunk ? size : kWriteChunk;
    const ssize_t n = sys::write(fd_, p, chunk);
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
std::size_t TempFile::writeDirect(const char* p, std::size_t size) {
  const std::size_t aligned = size / kPage * kPage;
  if (aligned < kDirectMinimum || written_ % kPage != 0 ||
      reinterpret_cast<std::uintptr_t>(p) % kPage != 0)
    return 0;
  if (!sys::setDirect(fd_, true)) return 0;
  std::size_t done = 0;
  while (done < aligned) {
    stoprequest::checkpoint();  // the file is discarded then, direct or not
    const std::size_t chunk = std::min(aligned - done, kWriteChunk);
    const ssize_t n = sys::write(fd_, p + done, chunk);
    if (n < 0 && errno == EINVAL && done == 0) break;  // no direct writes here
    if (n <= 0) {
      const int err = n == 0 ? ENOSPC : errno;
      sys::setDirect(fd_, false);
      throw FileError(errnoText(err));
    }
    done += static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
    if (static_cast<std::size_t>(n) % kPage != 0) break;
  }
  sys::setDirect(fd_, false);
  return done;
}

void TempFile::write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  const std::size_t direct = writeDirect(p, size);
  writeBuffered(p + direct, size - direct);
}

bool TempFile::cloneFrom(int fd, std::uint64_t length) {
  if (written_ != 0 || sys::cloneFile(fd_, fd) != 0) return false;
  sys::Status st;
  if (sys::fstat(fd_, st) != 0) throwErrno();
  if (st.size != length) throw FileError(changedSinceReadText());
  written_ = length;
  return true;
}

void TempFile::finish() {
  if (sys::fsync(fd_) != 0) throwErrno();
  const int fd = fd_;
  fd_ = -1;
  if (sys::close(fd) != 0) throwErrno();
}

AtomicFileWriter::AtomicFileWriter(std::string target)
    : target_(std::move(target)), temp_(target_, target_) {}

void AtomicFileWriter::commit() {
  temp_.finish();
  renameFile(temp_.path(), target_);
  temp_.release();
  syncFolder(folderOf(target_));
}

void writeFileAtomically(const std::string& path, const void* data, std::size_t size) {
  AtomicFileWriter out(path);
  out.write(data, size);
  out.commit();
}

void copyInto(int inputFd, std::uint64_t length, TempFile& out) {
  // Small data files are the rule: a buffer no larger than the file spares zeroing a megabyte.
  std::vector<char> buf(static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyChunk)));
  std::uint64_t left = length;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size()));
    const ssize_t n = sys::read(inputFd, buf.data(), want);
    if (n < 0) throwErrno();
    // A file that shrank meanwhile cannot give the copy its promised length.
    if (n == 0) throw FileError(readPastEndText());
    out.write(buf.data(), static_cast<std::size_t>(n));
    left -= static_cast<std::uint64_t>(n);
  }
}

void copyFile(const std::string& from, const std::string& to) {
  if (fileseam::shouldFail(FileOp::Copy, from.c_str())) throwErrno();
  int fd = -1;
  try {
    const OpenedInput in = openInput(from);
    fd = in.fd;
    TempFile out(to, to);
    copyInto(fd, in.length, out);
    out.finish();
    // The source is closed before the target is replaced, so that no failure can be reported
    // for a copy that already took place.
    const int done = fd;
    fd = -1;
    if (sys::close(done) != 0) throwErrno();
    renameFile(out.path(), to);
    out.release();
    syncFolder(folderOf(to));
  } catch (...) {
    if (fd >= 0) sys::closeQuietly(fd);
    throw;
  }
}

void linkOrCopy(const std::string& from, const std::string& to, bool followLinks) {
  if (sys::link(from.c_str(), to.c_str()) == 0) return;
  copyAs(from, to, followLinks, 0777);
}

void copyAs(const std::string& from, const std::string& to, bool followLinks, mode_t bits) {
  const OpenedInput in = openInput(from, followLinks);
  try {
    TempFile copy(to, from);
    if (!copy.cloneFrom(in.fd, in.length)) copyInto(in.fd, in.length, copy);
    if ((bits & 0777) != 0777) {
      sys::Status st;
      if (sys::fstat(in.fd, st) == 0) copy.setPermissions(st.permissions & bits);
    }
    copy.finish();
    renameFile(copy.path(), to);
    copy.release();
  } catch (...) {
    sys::closeQuietly(in.fd);
    throw;
  }
  sys::closeQuietly(in.fd);
}
