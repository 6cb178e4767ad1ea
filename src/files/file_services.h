#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "path_rules.h"

namespace posix {
struct Status;
}

// File services of the operating system, all through the fault seam. Paths are native
// (UTF-8 bytes on this system); failures throw FileError unless the function says otherwise.

// True for an existing file that is not a folder.
bool fileExists(const std::string& path);
// True for an existing folder.
bool folderExists(const std::string& path);
// True when anything at all goes by that name, whether it can be read or not: a folder, a FIFO,
// a dangling or looping symbolic link, a file in a folder we may not look into. Only a name that
// is certainly not there is missing.
bool nameExists(const std::string& path);
// Size in bytes; throws FileError.
std::uint64_t fileSize(const std::string& path);

// What the file system says makes two names the same file (or folder).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of what the name leads to, or nothing when it cannot be reached.
std::optional<FileIdentity> fileIdentity(const std::string& path);

// What tells whether a file was touched between two looks at it: the same identity, size and
// time stamps mean nobody wrote, replaced or renamed it meanwhile.
struct FileStamp {
  FileIdentity id;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the name itself (a link as a link), or nothing when there is no such name.
std::optional<FileStamp> nameStamp(const std::string& path);
// The stamp of an open file.
std::optional<FileStamp> openFileStamp(int fd);
// The stamp of what the name leads to, links followed.
std::optional<FileStamp> fileStamp(const std::string& path);

// Opens an input for reading only, without waiting on it, and makes sure it is a regular file
// before anything is read: a folder, FIFO, device or socket of that name is refused. Returns the
// descriptor (for the posix wrappers) and its length at this moment; throws FileError.
struct OpenedInput {
  int fd = -1;
  std::uint64_t length = 0;
  FileStamp stamp;  // of the file opened, at the open
};
OpenedInput openInput(const std::string& path);
// The whole content of an input file, read as openInput opens it; throws FileError.
std::string readInputFile(const std::string& path);

// The names in a folder (without "." and ".."), in no particular order; throws FileError.
std::vector<std::string> listFolderNames(const std::string& folder);

void deleteFile(const std::string& path);
void renameFile(const std::string& from, const std::string& to);
// Creates one folder; its parent must exist.
void createFolder(const std::string& path);
// Creates a folder with every missing folder above it, each with the usual bits for a new
// folder (0777 less the umask) and of those only the ones in limit.
void createFolders(const std::string& path, mode_t limit = 0777);
// The permission bits (0777) of what the name leads to, or nothing when it cannot be reached.
std::optional<mode_t> permissionBits(const std::string& path);
// Copies a regular file, at most the length it had when opened; an existing target is replaced
// atomically (see AtomicFileWriter).
void copyFile(const std::string& from, const std::string& to);
// Syncs a folder's entries to the disk.
void syncFolder(const std::string& folder);

// A new file with a unique hidden name that only this program makes (".schlagmerge-" + the final
// name + ".tmp-" + six characters; a final name that starts with ".schlagmerge" keeps its
// own) in the folder of the final name, to be written, synced and then moved over the final name.
// Every write is checked for short writes. Discarded (closed and removed) unless released.
class TempFile {
 public:
  // accessFrom: a regular file whose owner, group and permission bits the new file takes (never
  // its setuid, setgid or sticky bit), as far as this process may give them. Otherwise the new
  // file gets the usual bits for a new file (0666 less the umask), and of those only the ones in
  // newFileLimit: a file made from private files stays private.
  TempFile(const std::string& finalPath, const std::string& accessFrom, mode_t newFileLimit = 0666);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  void write(const void* data, std::size_t size);
  // Syncs and closes the file; it stays under its temporary name.
  void finish();
  const std::string& path() const { return path_; }
  // From now on the caller answers for the file (it has been renamed, or a journal names it).
  void release() { path_.clear(); }

  // Whether a file name is one of these temporary names; nobody else's name is.
  static bool isTemporaryName(const std::string& name);

 private:
  void takeAccessOf(const posix::Status& from);
  void discard() noexcept;
  void writeBuffered(const char* p, std::size_t size);
  std::size_t writeDirect(const char* p, std::size_t size);
  std::string path_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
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
