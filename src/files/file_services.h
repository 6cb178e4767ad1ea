#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "path_rules.h"

namespace sys {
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
// descriptor (for the system calls) and its length at this moment; throws FileError.
struct OpenedInput {
  int fd = -1;
  std::uint64_t length = 0;
  FileStamp stamp;  // of the file opened, at the open
};
// Where links must not be followed (files of ours that others may reach), a link is refused
// (ELOOP) instead.
OpenedInput openInput(const std::string& path, bool followLinks = true);
// The whole content of an input file, read as openInput opens it; throws FileError.
std::string readInputFile(const std::string& path, bool followLinks = true);

// The content hash (64 hex digits, see ContentHash) of an open input, read from where it stands
// to its length; of the regular file a name holds, never through a link. Throw FileError.
std::string inputHash(const OpenedInput& in);
std::string fileHash(const std::string& path);

// Whether two names hold the same content: one file under both (links not followed), or two
// regular files of the same bytes. False where either cannot be read.
bool sameContent(const std::string& a, const std::string& b);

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
// Takes the write bits and the setuid, setgid and sticky bits from a regular file (no link
// followed), as far as that can be done: a file of ours that keeps an earlier state is neither
// edited by accident nor a program to run with its owner's rights.
void makeReadOnly(const std::string& path) noexcept;
// Syncs a folder's entries to the disk.
void syncFolder(const std::string& folder);
