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

namespace {
bool sharedByList(const std::string& folder) {
  sys::ExtendedAccess access;
  return sys::readExtendedAccess(folder.c_str(), access) == 0 && access.namesOthers;
}
}  // namespace

// The file goes to the old one's owner and group before anyone else may read it. Where we may
// not give it away (an ordinary user replacing another user's file, a member of a group's
// folder replacing another member's), it stays ours and keeps the old group with its bits, so
// that the group and the old owner in it go on reading and writing it. Where we may not give it
// the old group either, the group's bits would reach a group the old file did not grant them to,
// so they go; and where the old group could read the file and others cannot, that would lock the
// group out: then the file is not replaced. Setuid, setgid and sticky bits are never taken over:
// a copy that root makes of another user's setuid file must not run as root.
void TempFile::takeAccessOf(const std::string& fromPath, const sys::Status& from) {
  mode_t bits = from.permissions & 0777;
  sys::Status now;
  bool ownerKept = true, groupKept = true;
  if (sys::fstat(fd_, now) == 0 && (now.owner != from.owner || now.group != from.group) &&
      sys::fchown(fd_, from.owner, from.group) != 0) {
    ownerKept = now.owner == from.owner;
    if (now.group != from.group && sys::fchown(fd_, now.owner, from.group) != 0) {
      if ((bits & 040) != 0 && (bits & 004) == 0) throw FileError(groupLockedOutText());
      groupKept = false;
    }
  }
  // The access list first: setting it sets the group's bits to its mask, which the bits then
  // set back to the old file's. With a list, those bits are its mask, which stays; without one
  // they are the group's, which go with the group.
  const bool listTaken = takeExtendedAccessOf(fromPath);
  if (!groupKept && !listTaken) bits &= ~mode_t{070};
  sys::fchmod(fd_, bits);
  // Where access lists share the folder or the file, the old owner, no longer the owner, would
  // be left with what others get, often nothing, unless the group gives her as much: an entry
  // keeps her rights, under the list's mask. A group that could not be kept gets nothing from
  // the list.
  const mode_t ownerBits = (from.permissions >> 6) & 07;
  const bool ownerCovered = groupKept && (((bits >> 3) & ownerBits) == ownerBits);
  const bool shared = listTaken || sharedByList(folderOf(path_));
  if (shared && ((!ownerKept && !ownerCovered) || (!groupKept && listTaken)) &&
      sys::grantUser(fd_, ownerKept ? now.owner : from.owner, ownerBits, !groupKept) != 0 &&
      errno != ENOTSUP && errno != EOPNOTSUPP && accessNote_.empty())
    accessNote_ = accessNotKeptText(errnoText(errno));
}

// An access list that grants or denies someone access the bits do not tell must come along, or
// the save would change who may use the file: then the file is not replaced. Attributes, and a
// list that says no more than the bits, are kept where they can be and told where not.
bool TempFile::takeExtendedAccessOf(const std::string& fromPath) {
  sys::ExtendedAccess from;
  if (sys::readExtendedAccess(fromPath.c_str(), from) != 0) {
    accessNote_ = accessNotKeptText(errnoText(errno));
    return false;
  }
  bool listTaken = false;
  if (!from.accessList.empty()) {
    sys::ExtendedAccess list;
    list.accessList = from.accessList;
    list.namesOthers = from.namesOthers;
    if (sys::writeExtendedAccess(fd_, list) != 0) {
      const Text reason = errnoText(errno);
      if (from.namesOthers) throw FileError(accessListNotKeptText(reason));
      accessNote_ = accessNotKeptText(reason);
    } else {
      listTaken = true;
    }
  }
  if (!from.attributes.empty()) {
    sys::ExtendedAccess attributes;
    attributes.attributes = from.attributes;
    if (sys::writeExtendedAccess(fd_, attributes) != 0)
      accessNote_ = accessNotKeptText(errnoText(errno));
  }
  noteSystemAttributesLost(from);
  return listTaken;
}

// The system gives a new file its own labels, which may or may not be the old file's; the
// others we never set. What the new file lacks is told, so that whoever relied on it knows.
void TempFile::noteSystemAttributesLost(const sys::ExtendedAccess& from) {
  if (from.systemAttributes.empty()) return;
  sys::ExtendedAccess now;
  if (sys::readExtendedAccess(path_.c_str(), now) != 0) now = {};
  const auto& kept = now.systemAttributes;
  Text lost;
  for (const auto& attribute : from.systemAttributes)
    if (std::find(kept.begin(), kept.end(), attribute) == kept.end())
      lost += (lost.empty() ? Text() : Text(", ")) + pathText(attribute.first);
  if (lost.empty()) return;
  const Text note = systemAttributesNotKeptText(lost);
  accessNote_ = accessNote_.empty() ? note : accessNote_ + "; " + note;
}

// A group's folder (setgid) shares its files with the group: the kernel gives a new file the
// folder's group, and the sources say which of the group's bits it gets; a user's umask that
// keeps the group out of the user's own files does not speak for the group's folder.
void TempFile::takeNewFileBits(const std::string& folder, mode_t newFileLimit) {
  // A folder with a default access list says itself what its new files grant: the file keeps
  // the list the kernel gave it, with the bits a file made for everyone's reading and writing
  // gets from it (no narrower mask, no umask).
  mode_t inherited = 0;
  if (sys::defaultAccessBits(folder.c_str(), inherited) == 0) {
    sys::fchmod(fd_, inherited);
    return;
  }
  mode_t mask = sys::umask();
  sys::Status dir, now;
  if (sys::stat(folder.c_str(), dir) == 0 && (dir.permissions & 02000) != 0) {
    mask &= ~mode_t{070};
    if (sys::fstat(fd_, now) == 0 && now.group != dir.group) sys::fchown(fd_, now.owner, dir.group);
  }
  sys::fchmod(fd_, 0666 & ~mask & newFileLimit & 0777);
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
