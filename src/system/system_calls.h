#pragma once

// The file calls of the program, one interface on every system: a FileSystem implemented by the
// system's own (posix_file_system.cpp, windows_file_system.cpp) or by a stand-in that fuzzers and
// tests install, and the calls below that reach it after asking the fault seam.
//
// The calls take the names and the shapes of the POSIX calls they stand for, since those are
// what every implementation can give: a descriptor is a small number for an open file, flags are
// the O_ flags of open_flags.h, and a failure returns -1 with errno set. The errors are stated
// in this vocabulary only, on every system: ENOENT (no such name, or a folder on the way
// missing), ENOTDIR (a file where a folder is needed), EISDIR, EEXIST, EACCES (not allowed),
// EPERM (a file marked immutable or append-only), EROFS (write-protected), EBUSY (held by
// another program without sharing), ETXTBSY, ELOOP (a link where none may be), ENOSPC and
// EDQUOT (no room), EWOULDBLOCK (a lock held), EBADF, EINVAL, and EIO for everything else. The
// texts the user reads are made from them in one place (file_error).
//
// EINTR is retried; read and write may move fewer bytes than asked for, as the calls themselves
// may; callers loop.
#include <sys/types.h>

#include "open_flags.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sys {

// What stat tells of a name or an open file.
struct Status {
  enum class Type { Regular, Folder, Symlink, Other };
  Type type = Type::Other;
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  mode_t permissions = 0;  // the bits 07777
  // Who owns the file, as numbers (0 where the system keeps no owners of this kind).
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  // Nanoseconds since the epoch: the last change of the content, and of the content or the
  // file's attributes (a rename or a new link included). Together with the identity and the size
  // they tell whether a file was touched meanwhile.
  std::int64_t modifyTime = 0;
  std::int64_t changeTime = 0;
  // How many names the file has; one where the system cannot tell.
  std::uint64_t links = 1;
};

// What a file carries beside its owner, group and permission bits that says who may do what with
// it or that other programs keep with it: its access list and its user attributes, in the
// system's own form, to be handed on unchanged to a file that takes its place.
struct ExtendedAccess {
  // The access list (POSIX: the ACL beyond the permission bits; Windows: the security
  // descriptor's access list); empty where the file has none of its own.
  std::vector<unsigned char> accessList;
  // The list grants or denies someone access beyond what the permission bits say.
  bool namesOthers = false;
  // The user.* extended attributes, name and value.
  std::vector<std::pair<std::string, std::string>> attributes;
  // The security.* and trusted.* ones, which only the system or root may set: read to tell
  // where a file made to replace this one lacks them, never written.
  std::vector<std::pair<std::string, std::string>> systemAttributes;
  bool empty() const { return accessList.empty() && attributes.empty(); }
};

// The calls below, as a file system provides them.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual int mkstemp(char* pattern) = 0;
  virtual ssize_t read(int fd, void* buf, std::size_t n) = 0;
  virtual ssize_t write(int fd, const void* buf, std::size_t n) = 0;
  virtual int close(int fd) = 0;
  virtual int fsync(int fd) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int unlink(const char* path) = 0;
  virtual int mkdir(const char* path, mode_t mode) = 0;
  // Removes an empty folder.
  virtual int rmdir(const char* path) = 0;
  virtual int fstat(int fd, Status& st) = 0;
  virtual int stat(const char* path, Status& st) = 0;
  virtual int lstat(const char* path, Status& st) = 0;
  virtual off_t lseek(int fd, off_t offset, int whence) = 0;
  virtual int fchmod(int fd, mode_t mode) = 0;
  // Gives the open file an owner and a group; where the system has no such owners, nothing.
  virtual int fchown(int fd, std::uint32_t owner, std::uint32_t group) = 0;
  // An exclusive lock on the open file that the system drops when the process ends; -1 with
  // EWOULDBLOCK when another open file description holds it.
  virtual int lockExclusive(int fd) = 0;
  // A shared lock, as readers take it: held by any number of open files at once, excluded by an
  // exclusive one; -1 with EWOULDBLOCK while another open file holds the exclusive lock.
  virtual int lockShared(int fd) = 0;
  // A second name for a regular file; -1 with errno where the file system has no such links.
  virtual int link(const char* from, const char* to) = 0;
  // Whether the file under that name is not to be replaced or removed, whatever the folder's
  // permissions allow: 0 when nothing is known to stand in the way, otherwise -1 with errno EPERM
  // (a file marked immutable or append-only), EBUSY (another program holds it open and does not
  // share its removal) or EROFS (write-protected: the read-only attribute, or a regular file its
  // owner may not write).
  virtual int replaceBlocked(const char* path) = 0;
  // Writes past the page cache; false where the file system does not take them.
  virtual bool setDirect(int fd, bool on) = 0;
  // Makes the open file `to` share the blocks of the open file `from` (copy on write), as the
  // whole of its content; -1 with errno where the file system cannot.
  virtual int cloneFile(int to, int from) = 0;
  virtual int listFolder(const char* path, std::vector<std::string>& names) = 0;
  virtual mode_t umask() = 0;
  // The extended access of the file a name leads to; where the file system keeps none, 0 with
  // nothing in it.
  virtual int readExtendedAccess(const char* path, ExtendedAccess& out) = 0;
  // Gives the open file that extended access.
  virtual int writeExtendedAccess(int fd, const ExtendedAccess& access) = 0;
  // The permission bits a new file gets in the folder from the folder's default access list (as
  // a file opened with the bits 0666 gets them); -1 with errno ENODATA where it has none.
  virtual int defaultAccessBits(const char* folder, mode_t& bits) = 0;
  // Adds to the open file's access list an entry that grants the user `user` the bits `bits`
  // (07), as far as the list's mask lets (a list without a mask gets one that lets the entries
  // it has): it never grants anyone else more. withoutOwningGroup: the file's own group's entry
  // then grants nothing.
  virtual int grantUser(int fd, std::uint32_t user, mode_t bits, bool withoutOwningGroup) = 0;
};

// The system's own file system.
FileSystem& realFileSystem();
// Makes every call below go to fs (nullptr: back to the real one). The caller keeps fs alive.
void install(FileSystem* fs);

int open(const char* path, int flags, mode_t mode = 0);
int mkstemp(char* pattern);
ssize_t read(int fd, void* buf, std::size_t n);
ssize_t write(int fd, const void* buf, std::size_t n);
int close(int fd);
// Closes on a path that already failed: no seam, no result.
void closeQuietly(int fd);
int fsync(int fd);
int rename(const char* from, const char* to);
int unlink(const char* path);
// Removes what a failed path leaves behind: no seam, no result.
void unlinkQuietly(const char* path);
int mkdir(const char* path, mode_t mode);
int rmdir(const char* path);
int lockExclusive(int fd);
int lockShared(int fd);
// A reader on its way out, tidying up after itself: no seam.
int openQuietly(const char* path, int flags);
int lockExclusiveQuietly(int fd);
int link(const char* from, const char* to);
int replaceBlocked(const char* path);
// Metadata, outside the seam's count.
int fstat(int fd, Status& st);
int stat(const char* path, Status& st);
int lstat(const char* path, Status& st);
off_t lseek(int fd, off_t offset, int whence);
int fchmod(int fd, mode_t mode);
int fchown(int fd, std::uint32_t owner, std::uint32_t group);
bool setDirect(int fd, bool on);
// A Copy operation of the fault seam.
int cloneFile(int to, int from);
int listFolder(const char* path, std::vector<std::string>& names);
mode_t umask();
// Metadata, outside the seam's count, as stat.
int readExtendedAccess(const char* path, ExtendedAccess& out);
// An Access operation of the fault seam.
int writeExtendedAccess(int fd, const ExtendedAccess& access);
// Metadata, outside the seam's count, as stat.
int defaultAccessBits(const char* folder, mode_t& bits);
// An Access operation of the fault seam.
int grantUser(int fd, std::uint32_t user, mode_t bits, bool withoutOwningGroup);
// The name of the user with that number, for messages; empty where none is known.
std::string userName(std::uint32_t owner);
// The user this process runs as (its effective user), as Status tells owners.
std::uint32_t currentUser();
// Whether the user with that number may make, replace and remove files in the folder, as its
// permission bits and access list grant it to that user and the user's groups: 1 or 0, -1 with
// errno where the folder cannot be asked. Metadata, outside the seam's count.
int userMayWrite(const char* folder, std::uint32_t user);
}  // namespace sys
