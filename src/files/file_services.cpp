/*
 * Wraps system calls into path checks, stamps, whole-file reads, hashes and folder changes. The
 * stamp, identity and permission queries answer nullopt on failure, while operations the caller
 * relies on throw FileError. Content is read through openInput, which admits regular files only
 * and fixes the length that readInputFile, inputHash and sameContent then read. Whoever calls
 * openInput owns the descriptor and has to close it.
 */
#include "file_services.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "content_hash.h"
#include "file_error.h"
#include "file_seam.h"
#include "path_rules.h"
#include "stop_request.h"
#include "system_calls.h"
#include "text.h"

namespace {

using Type = sys::Status::Type;
}  // namespace

// Follows links, so a dangling link counts as absent, while a FIFO or device counts as a file. A
// path that cannot be looked at gives false too, the opposite of nameExists.
bool fileExists(const std::string& path) {
  sys::Status st;
  return !path.empty() && sys::stat(path.c_str(), st) == 0 && st.type != Type::Folder;
}

bool folderExists(const std::string& path) {
  sys::Status st;
  return !path.empty() && sys::stat(path.c_str(), st) == 0 && st.type == Type::Folder;
}

bool nameExists(const std::string& path) {
  sys::Status st;
  if (path.empty()) return false;
  if (sys::lstat(path.c_str(), st) == 0) return true;
  // Only these two errors prove that the name is free. On another one, such as EACCES on a parent
  // folder, the answer is true, so that a caller does not treat a hidden file as absent.
  return errno != ENOENT && errno != ENOTDIR;
}

std::uint64_t fileSize(const std::string& path) {
  sys::Status st;
  if (sys::stat(path.c_str(), st) != 0) throwErrno();
  return st.size;
}

std::optional<mode_t> permissionBits(const std::string& path) {
  sys::Status st;
  if (path.empty() || sys::stat(path.c_str(), st) != 0) return std::nullopt;
  // The mask drops setuid, setgid and sticky: 04755 gives 0755.
  return st.permissions & 0777;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  sys::Status st;
  if (path.empty() || sys::stat(path.c_str(), st) != 0) return std::nullopt;
  return FileIdentity{st.device, st.inode};
}

namespace {
FileStamp stampOf(const sys::Status& st) {
  // The identity alone would miss a file rewritten in place, which keeps its inode. The change
  // time still moves when a program sets the modify time back.
  return {{st.device, st.inode}, st.size, st.modifyTime, st.changeTime};
}
}  // namespace

// Stamps the name itself: for a link this is the link's own stamp, where fileStamp gives that of
// its target.
std::optional<FileStamp> nameStamp(const std::string& path) {
  sys::Status st;
  if (path.empty() || sys::lstat(path.c_str(), st) != 0) return std::nullopt;
  return stampOf(st);
}

// Describes the file behind the descriptor, even if its name has since been given to another file.
std::optional<FileStamp> openFileStamp(int fd) {
  sys::Status st;
  if (sys::fstat(fd, st) != 0) return std::nullopt;
  return stampOf(st);
}

std::optional<FileStamp> fileStamp(const std::string& path) {
  sys::Status st;
  if (path.empty() || sys::stat(path.c_str(), st) != 0) return std::nullopt;
  return stampOf(st);
}

// Type, length and stamp come from the open descriptor, not the path, so they belong to the very
// file that will be read even if the name is replaced meanwhile. When this throws, the descriptor
// is already closed.
OpenedInput openInput(const std::string& path, bool followLinks) {
  // Not waiting matters for a FIFO, whose open would otherwise block until a writer comes.
  const int fd =
      sys::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) throwErrno();
  sys::Status st;
  if (sys::fstat(fd, st) != 0) {
    // Saved first, because closing may overwrite errno.
    const int err = errno;
    sys::closeQuietly(fd);
    throw FileError(errnoText(err));
  }
  if (st.type != Type::Regular) {
    sys::closeQuietly(fd);
    // Opening a folder for reading succeeds, so no errno reports it; the text of EISDIR is used
    // instead.
    if (st.type == Type::Folder) throw FileError(errnoText(EISDIR));
    throw FileError(Text("Keine reguläre Datei"));
  }
  return {fd, st.size, stampOf(st)};
}

std::string readInputFile(const std::string& path, bool followLinks) {
  const OpenedInput in = openInput(path, followLinks);
  std::string data;
  char buf[65536];
  // Counts down from the length at opening, so bytes appended meanwhile are left out and a growing
  // file cannot prolong the loop. With full reads, 150000 bytes arrive as 65536, 65536 and 18928.
  std::uint64_t left = in.length;
  while (left > 0) {
    const ssize_t n =
        sys::read(in.fd, buf, static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof buf)));
    if (n <= 0) {
      const int err = n == 0 ? 0 : errno;
      sys::closeQuietly(in.fd);
      // A file that shrank while it was read has lost what it held.
      if (n == 0) throw FileError(readPastEndText());
      throw FileError(errnoText(err));
    }
    data.append(buf, static_cast<std::size_t>(n));
    left -= static_cast<std::uint64_t>(n);
  }
  // Everything has been read by now; a failing close of a file opened for reading loses nothing.
  sys::close(in.fd);
  return data;
}

namespace {
// Reads exactly n bytes; false where the file ends before or a read fails.
bool readWhole(int fd, char* p, std::size_t n) {
  // One read may deliver less than asked, so p and n advance by what came. sameContent needs both
  // blocks filled completely before it compares them.
  while (n > 0) {
    const ssize_t got = sys::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}
}  // namespace

// Reads from the descriptor's current position and leaves it open, so it needs a freshly opened
// input: after an earlier read, the file would end before the full length was reached and this
// would throw.
std::string inputHash(const OpenedInput& in) {
  ContentHash hash;
  // Blocks hold at most 1 MiB. An empty file gets an empty buffer and skips the loop, giving the
  // hash of no bytes.
  std::vector<char> buf(static_cast<std::size_t>(std::min<std::uint64_t>(in.length, 1 << 20)));
  std::uint64_t left = in.length;
  while (left > 0) {
    const ssize_t n = sys::read(
        in.fd, buf.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, buf.size())));
    if (n < 0) throwErrno();
    if (n == 0) throw FileError(readPastEndText());
    hash.add(buf.data(), static_cast<std::size_t>(n));
    left -= static_cast<std::uint64_t>(n);
  }
  return hash.hex();
}

std::string fileHash(const std::string& path) {
  const OpenedInput in = openInput(path, false);
  try {
    std::string hex = inputHash(in);
    sys::closeQuietly(in.fd);
    return hex;
  } catch (...) {
    sys::closeQuietly(in.fd);
    throw;
  }
}

// False also covers a missing or unreadable file and a link to be read, so it means "not shown to
// be equal" rather than "different".
bool sameContent(const std::string& a, const std::string& b) {
  const auto first = nameStamp(a), second = nameStamp(b);
  if (!first || !second) return false;
  // Two hard links to one file need no reading.
  if (first->id == second->id) return true;
  if (first->size != second->size) return false;
  // In blocks: the files may be as large as the data.
  int fdA = -1, fdB = -1;
  bool same = false;
  try {
    const OpenedInput inA = openInput(a, false);
    fdA = inA.fd;
    const OpenedInput inB = openInput(b, false);
    fdB = inB.fd;
    // The files may have been replaced or resized since the stamps were taken, so the opened
    // lengths are compared again. Two empty files come out equal without a read.
    if (inA.length == inB.length) {
      std::vector<char> bufA(
          static_cast<std::size_t>(std::min<std::uint64_t>(inA.length, 1 << 20)));
      std::vector<char> bufB(bufA.size());
      std::uint64_t left = inA.length;
      same = true;
      while (same && left > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, bufA.size()));
        same = readWhole(fdA, bufA.data(), want) && readWhole(fdB, bufB.data(), want) &&
               std::equal(bufA.begin(), bufA.begin() + static_cast<std::ptrdiff_t>(want),
                          bufB.begin());
        left -= want;
      }
    }
  } catch (const FileError&) {
    same = false;
  }
  // Closed after the catch, so that a is closed even when opening b failed.
  if (fdA >= 0) sys::closeQuietly(fdA);
  if (fdB >= 0) sys::closeQuietly(fdB);
  return same;
}

std::vector<std::string> listFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (sys::listFolder(folder.c_str(), names) != 0) throwErrno();
  return names;
}

// Best effort: a failure is not reported, and links and other non-regular files are left alone.
void makeReadOnly(const std::string& path) noexcept {
  constexpr mode_t kWriteOrSpecial = 07222;
  sys::Status named;
  if (sys::lstat(path.c_str(), named) != 0 || named.type != Type::Regular ||
      (named.permissions & kWriteOrSpecial) == 0)
    return;
  const int fd = sys::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return;
  sys::Status st;
  // Checked again on the descriptor, since the name may stand for another file by now; fchmod then
  // changes exactly the file checked. 0644 becomes 0444, and 04755 becomes 0555.
  if (sys::fstat(fd, st) == 0 && st.type == Type::Regular &&
      (st.permissions & kWriteOrSpecial) != 0)
    sys::fchmod(fd, st.permissions & 0555);
  sys::closeQuietly(fd);
}

void deleteFile(const std::string& path) {
  if (sys::unlink(path.c_str()) != 0) throwErrno();
}

// An existing file at the target is replaced in one step. The folder is not synced here, so a
// caller that needs the new name to survive a power loss calls syncFolder afterwards.
void renameFile(const std::string& from, const std::string& to) {
  if (sys::rename(from.c_str(), to.c_str()) != 0) throwErrno();
}

// A new folder's name lives in its parent and is on the disk only once the parent is synced:
// without that, a power loss may take the folder away with everything since saved in it.
void createFolder(const std::string& path) {
  // A folder that already exists is an error here, unlike in createFolders.
  if (sys::mkdir(path.c_str(), 0777) != 0) throwErrno();
  syncFolder(folderOf(withoutTrailingSeparators(path)));
}

void createFolders(const std::string& path, mode_t limit) {
  if (path.empty() || folderExists(path)) return;
  const std::string trimmed = withoutTrailingSeparators(path);
  const std::string parent = folderOf(trimmed);
  // Parents come first, under the same limit: for a/b/c with only a present, b is made and a
  // synced, then c is made and b synced. The comparison with trimmed ends the recursion at a root,
  // which is its own parent.
  if (!parent.empty() && parent != trimmed) createFolders(parent, limit);
  if (sys::mkdir(trimmed.c_str(), 0777 & limit) == 0) {
    syncFolder(parent);
    return;
  }
  // Someone else may have made it meanwhile; a file of that name is no folder, though.
  if (errno != EEXIST) throwErrno();
  if (!folderExists(trimmed)) throw FileError(errnoText(ENOTDIR));
}

void syncFolder(const std::string& folder) {
  // An empty name means the current folder, so createFolders can pass on an empty parent.
  const int fd = sys::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) throwErrno();
  const int r = sys::fsync(fd);
  const int err = errno;
  sys::closeQuietly(fd);
  if (r != 0) throw FileError(errnoText(err));
}
