#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "text.h"

namespace sys {
struct Status;
struct ExtendedAccess;
}  // namespace sys

// Files written whole or not at all, through the fault seam; failures throw FileError.

// A new file with a unique hidden name that only this program makes (".schlagmerge-" + the final
// name + ".tmp-" + six characters; a final name that starts with ".schlagmerge" keeps its
// own) in the folder of the final name, to be written, synced and then moved over the final name.
// Every write is checked for short writes. Discarded (closed and removed) unless released.
class TempFile {
 public:
  // accessFrom: a regular file whose owner, group and permission bits the new file takes (never
  // its setuid, setgid or sticky bit), as far as this process may give them, and its access list
  // and user attributes (see takeAccessOf). Otherwise the new file gets the usual bits for a new
  // file (0666 less the umask), and of those only the ones in newFileLimit: a file made from
  // private files stays private. In a folder with the setgid bit (a group's folder) a new file
  // takes the folder's group, and the group's bits come from newFileLimit, not from the umask.
  // Throws FileError where the new file would lock out someone who could read or use the old
  // one (see takeAccessOf).
  TempFile(const std::string& finalPath, const std::string& accessFrom, mode_t newFileLimit = 0666);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Gives the file these permission bits (no more than 0666).
  void setPermissions(mode_t bits);
  void write(const void* data, std::size_t size);
  // Makes the still empty file share the blocks of the open file fd (copy on write), which must
  // be `length` bytes long; false, with nothing written, where the file system cannot. Throws
  // FileError where fd has another length by now.
  bool cloneFrom(int fd, std::uint64_t length);
  // Syncs and closes the file; it stays under its temporary name.
  void finish();
  const std::string& path() const { return path_; }
  // From now on the caller answers for the file (it has been renamed, or a journal names it).
  void release() { path_.clear(); }

  // Whether a file name is one of these temporary names; nobody else's name is.
  static bool isTemporaryName(const std::string& name);

  // What of accessFrom's access list or attributes the file could not take, where that locks
  // nobody out; empty when it took all.
  const Text& accessNote() const { return accessNote_; }

 private:
  void takeAccessOf(const std::string& fromPath, const sys::Status& from);
  // Whether the access list was taken (there was one, and it could be given).
  bool takeExtendedAccessOf(const std::string& fromPath);
  void noteSystemAttributesLost(const sys::ExtendedAccess& from);
  void takeNewFileBits(const std::string& folder, mode_t newFileLimit);
  void discard() noexcept;
  void writeBuffered(const char* p, std::size_t size);
  std::size_t writeDirect(const char* p, std::size_t size);
  std::string path_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  Text accessNote_;
};

// Writes a file so that it is either left as it was or replaced whole: the data go into a
// TempFile, which is synced, closed and renamed over the old name, and the folder is synced.
// Any failure before the rename removes the temporary file. A replaced regular file's owner,
// group and permission bits are kept (see TempFile).
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string target);

  void write(const void* data, std::size_t size) { temp_.write(data, size); }
  void commit();

 private:
  std::string target_;
  TempFile temp_;
};

// One AtomicFileWriter pass for a file held in memory.
void writeFileAtomically(const std::string& path, const void* data, std::size_t size);

// Copies at most `length` bytes of an open input into a temporary file (no sync).
void copyInto(int inputFd, std::uint64_t length, TempFile& out);

// Copies a regular file, at most the length it had when opened; an existing target is replaced
// atomically (see AtomicFileWriter).
void copyFile(const std::string& from, const std::string& to);

// A second name `to` for the regular file `from`, or where the file system has no hard links a
// copy of it with its owner and bits, whole before it has its name. Throws FileError.
void linkOrCopy(const std::string& from, const std::string& to, bool followLinks);
// A copy of the regular file `from` under `to` (a clone where the file system shares blocks),
// whole before it has its name, with from's owner, group, access list and attributes, and of its
// permission bits only those in `bits`. Throws FileError.
void copyAs(const std::string& from, const std::string& to, bool followLinks, mode_t bits);
