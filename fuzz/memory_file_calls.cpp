// The calls of sys::FileSystem on the tree of memory_file_system.cpp.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "memory_file_system.h"

using Type = sys::Status::Type;

namespace {
// Every node reports this one device, so two nodes differ by their inode alone.
constexpr std::uint64_t kDevice = 0x4d46;

// Sets errno and returns -1 in one expression, so that a call can fail in a single return
// statement.
int failWith(int err) {
  errno = err;
  return -1;
}
// The access mode is a value and not a set of flags, so it is masked and compared. O_RDWR passes
// both this test and canWrite().
bool canRead(int flags) {
  return (flags & O_ACCMODE) != O_WRONLY;
}
bool canWrite(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY;
}
}  // namespace

// Looks the path up, then either creates a regular file or checks the existing node against the
// flags, and only then hands out a descriptor. A refused open therefore leaves the tree and the
// descriptor table as they were.
int MemoryFileSystem::open(const char* path, int flags, mode_t mode) {
  const bool exclusive = (flags & O_CREAT) && (flags & O_EXCL);
  // An exclusive create must see a link in the last place as an existing name. Following it would
  // let a dangling link pass as a free name.
  const Found f = lookup(path, !(flags & O_NOFOLLOW) && !exclusive);
  if (f.err != 0) return failWith(f.err);
  NodePtr node = f.node;
  bool changes = false;
  if (!node) {
    if (!(flags & O_CREAT)) return failWith(ENOENT);
    if (f.folderOnly || (flags & O_DIRECTORY)) return failWith(EISDIR);
    node = makeNode(Type::Regular, mode & ~umask());
    f.chain.back()->entries[f.name] = node;
    noteChange(*f.chain.back(), {{f.name, node}});
    changes = true;
  } else {
    if (exclusive) return failWith(EEXIST);
    if (node->type == Type::Symlink) return failWith(ELOOP);
    if ((flags & O_DIRECTORY) && node->type != Type::Folder) return failWith(ENOTDIR);
    // A folder can still be opened for reading without O_CREAT, which is how a caller gets a
    // descriptor to fsync() it.
    if (node->type == Type::Folder && (canWrite(flags) || (flags & O_CREAT)))
      return failWith(EISDIR);
    // A FIFO without a reader cannot be opened for writing without waiting.
    if (node->type == Type::Other && canWrite(flags)) return failWith(ENXIO);
    // Truncation needs write access. It leaves syncedData alone, so a crash before the next
    // fsync() can bring the old bytes back.
    if (node->type == Type::Regular && (flags & O_TRUNC) && canWrite(flags)) {
      resize(*node, 0);
      touch(*node, true);
      changes = true;
    }
  }
  // Numbers start at 3, above the standard streams, and the lowest free one is taken, so a closed
  // number is soon used again.
  int fd = 3;
  while (files_.count(fd) != 0) ++fd;
  // The open file holds the node and not the path, so it goes on working after the name is renamed
  // or unlinked.
  files_[fd] = std::make_shared<OpenFile>(OpenFile{node, flags});
  if (changes) changed();
  return fd;
}

int MemoryFileSystem::mkstemp(char* pattern) {
  const std::size_t length = std::strlen(pattern);
  if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) return failWith(EINVAL);
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (;;) {
    // The name comes from a counter, so equal runs get equal names. Counter 0 gives n = 12345,
    // whose base-62 digits, lowest first, are 7, 13, 3, 0, 0, 0: the name ends in 7D3000.
    std::uint64_t n = tempCounter_++ * 7919 + 12345;
    for (std::size_t i = length - 6; i < length; ++i, n /= 62) pattern[i] = digits[n % 62];
    const int fd = open(pattern, O_RDWR | O_CREAT | O_EXCL, 0600);
    // Only a name already taken leads to another try, with the next counter value; other errors go
    // to the caller with errno as open() set it.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
}

ssize_t MemoryFileSystem::read(int fd, void* buf, std::size_t n) {
  OpenFile* f = file(fd);
  if (!f || !canRead(f->flags)) return failWith(EBADF);
  const Node& node = *f->node;
  if (node.type == Type::Folder) return failWith(EISDIR);
  // A position at or past the end reads as end of file, and so does a FIFO, which never blocks
  // here.
  if (node.type != Type::Regular || f->position >= node.data.size()) return 0;
  const std::size_t got = std::min<std::uint64_t>(n, node.data.size() - f->position);
  std::memcpy(buf, node.data.data() + f->position, got);
  f->position += got;
  return static_cast<ssize_t>(got);
}

ssize_t MemoryFileSystem::write(int fd, const void* buf, std::size_t n) {
  OpenFile* f = file(fd);
  if (!f || !canWrite(f->flags)) return failWith(EBADF);
  Node& node = *f->node;
  if (n == 0) return 0;
  // In append mode the position moves to the current end before each write, whatever lseek() or
  // another descriptor did in between.
  if (f->flags & O_APPEND) f->position = node.data.size();
  const std::uint64_t size = node.data.size();
  if (capacity_ && f->position + n > size) {
    // Growth beyond the capacity is cut short; with no room at all the write fails.
    const std::uint64_t room = *capacity_ - std::min(used_, *capacity_);
    // With size 100, room 20 and position 90, a write of 50 is cut to 100 + 20 - 90 = 30 bytes.
    // Overwriting bytes below the old end needs no room, so even a full disk accepts 10 bytes
    // there.
    if (size + room <= f->position) return failWith(ENOSPC);
    n = std::min<std::uint64_t>(n, size + room - f->position);
  }
  // The data must grow before the copy, which writes straight into it.
  if (f->position + n > size) resize(node, f->position + n);
  std::memcpy(node.data.data() + f->position, buf, n);
  touch(node, true);
  f->position += n;
  changed();
  return static_cast<ssize_t>(n);
}

int MemoryFileSystem::close(int fd) {
  const auto it = files_.find(fd);
  if (it == files_.end()) return failWith(EBADF);
  // The node refers to its lock holders by plain pointer, so these have to go before the open file
  // is erased, or they would dangle. Closing thereby releases the locks.
  if (it->second->node->lockHolder == it->second.get()) it->second->node->lockHolder = nullptr;
  it->second->node->sharedHolders.erase(it->second.get());
  files_.erase(it);
  return 0;
}

// No write access is asked for, since a folder can be opened for reading only.
int MemoryFileSystem::fsync(int fd) {
  const OpenFile* f = file(fd);
  if (!f) return failWith(EBADF);
  Node& node = *f->node;
  // A folder's sync holds its names, not the files they lead to; a file's holds its bytes, not
  // the names it goes by.
  if (node.type == Type::Regular) node.syncedData = node.data;
  if (node.type == Type::Folder) {
    // The synced names and the list of changes belong together: a crash state is the synced names
    // plus some of the changes. Taking the new names without clearing the list would apply old
    // changes a second time.
    node.syncedEntries = node.entries;
    node.changesSinceSync.clear();
  }
  changed();
  return 0;
}

int MemoryFileSystem::rename(const char* from, const char* to) {
  const Found source = lookup(from, false);
  if (source.err != 0) return failWith(source.err);
  if (!source.node) return failWith(ENOENT);
  const Found target = lookup(to, false);
  if (target.err != 0) return failWith(target.err);
  if (special(source.name) || special(target.name)) return failWith(EBUSY);
  // Two names of one file: nothing happens and both names stay, as POSIX has it.
  if (source.node == target.node) return 0;
  if (source.node->type == Type::Folder) {
    // The chain holds the folders leading to the target. Moving a folder below itself would cut it
    // off from the root as a loop.
    if (std::find(target.chain.begin(), target.chain.end(), source.node) != target.chain.end())
      return failWith(EINVAL);
    if (target.node && target.node->type != Type::Folder) return failWith(ENOTDIR);
    if (target.node && !target.node->entries.empty()) return failWith(ENOTEMPTY);
  } else if (target.node && target.node->type == Type::Folder) {
    return failWith(EISDIR);
  } else if (target.folderOnly) {
    return failWith(ENOTDIR);
  }
  const NodePtr moved = source.node;
  touch(*moved, false);
  Node& oldFolder = *source.chain.back();
  Node& newFolder = *target.chain.back();
  oldFolder.entries.erase(source.name);
  // An existing target is replaced by this assignment; descriptors open on the old node keep it.
  newFolder.entries[target.name] = moved;
  // Within one folder the rename is one change: no crash leaves both names or neither.
  if (&oldFolder == &newFolder) {
    noteChange(oldFolder, {{source.name, nullptr}, {target.name, moved}});
  } else {
    // Between two folders these are separate changes, so a crash may keep the new name without the
    // removal, leaving both names, or the removal alone, leaving neither.
    noteChange(oldFolder, {{source.name, nullptr}});
    noteChange(newFolder, {{target.name, moved}});
  }
  changed();
  return 0;
}

// Removes the name and not the node, which lives on under other names and in open files. A link in
// the last place is removed itself, not what it leads to.
int MemoryFileSystem::unlink(const char* path) {
  const Found f = lookup(path, false);
  if (f.err != 0) return failWith(f.err);
  if (!f.node) return failWith(ENOENT);
  if (f.node->type == Type::Folder) return failWith(EISDIR);
  f.chain.back()->entries.erase(f.name);
  noteChange(*f.chain.back(), {{f.name, nullptr}});
  changed();
  return 0;
}

int MemoryFileSystem::rmdir(const char* path) {
  const Found f = lookup(path, false);
  if (f.err != 0) return failWith(f.err);
  if (!f.node) return failWith(ENOENT);
  if (f.node->type != Type::Folder) return failWith(ENOTDIR);
  if (!f.node->entries.empty()) return failWith(ENOTEMPTY);
  f.chain.back()->entries.erase(f.name);
  noteChange(*f.chain.back(), {{f.name, nullptr}});
  changed();
  return 0;
}

int MemoryFileSystem::mkdir(const char* path, mode_t mode) {
  const Found f = lookup(path, false);
  // ENOTDIR together with a node means that something other than a folder already has the name. It
  // is let through so that the next line reports EEXIST.
  if (f.err != 0 && !(f.err == ENOTDIR && f.node)) return failWith(f.err);
  if (f.node) return failWith(EEXIST);
  const NodePtr folder = makeNode(Type::Folder, mode & ~umask());
  f.chain.back()->entries[f.name] = folder;
  noteChange(*f.chain.back(), {{f.name, folder}});
  changed();
  return 0;
}

namespace {
template <class N>
sys::Status statusOf(const N& node) {
  sys::Status st;
  st.type = node.type;
  // A folder's content is its entries and not data, so it reports a fixed size.
  st.size = node.type == Type::Folder ? 4096 : node.data.size();
  st.device = kDevice;
  st.inode = node.inode;
  st.permissions = node.permissions;
  st.modifyTime = node.modified;
  st.changeTime = node.changed;
  return st;
}
}  // namespace

int MemoryFileSystem::fstat(int fd, sys::Status& st) {
  const OpenFile* f = file(fd);
  if (!f) return failWith(EBADF);
  st = statusOf(*f->node);
  return 0;
}

int MemoryFileSystem::stat(const char* path, sys::Status& st) {
  return statPath(path, true, st);
}

int MemoryFileSystem::lstat(const char* path, sys::Status& st) {
  return statPath(path, false, st);
}

// Shared by stat() and lstat(), which differ only in whether a link in the last place is followed.
int MemoryFileSystem::statPath(const char* path, bool followLast, sys::Status& st) const {
  const Found f = lookup(path, followLast);
  if (f.err != 0) return failWith(f.err);
  if (!f.node) return failWith(ENOENT);
  st = statusOf(*f.node);
  return 0;
}

off_t MemoryFileSystem::lseek(int fd, off_t offset, int whence) {
  OpenFile* f = file(fd);
  if (!f) return failWith(EBADF);
  if (f->node->type == Type::Other) return failWith(ESPIPE);
  off_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<off_t>(f->position);
  else if (whence == SEEK_END)
    base = static_cast<off_t>(f->node->data.size());
  else if (whence != SEEK_SET)
    return failWith(EINVAL);
  // Comparing with -base avoids adding first. From base 10 an offset of -10 leads to 0 and -11 is
  // refused. Positions past the end are allowed: read() returns 0 there and write() grows the
  // file.
  if (offset < -base) return failWith(EINVAL);
  f->position = static_cast<std::uint64_t>(base + offset);
  return base + offset;
}

int MemoryFileSystem::fchmod(int fd, mode_t mode) {
  OpenFile* f = file(fd);
  if (!f) return failWith(EBADF);
  // The mask drops file type bits. Permissions have no synced copy, so a crash state keeps the
  // latest ones.
  f->node->permissions = mode & 07777;
  touch(*f->node, false);
  return 0;
}

// Owner and group are not stored; the call just marks the node as touched.
int MemoryFileSystem::fchown(int fd, std::uint32_t, std::uint32_t) {
  OpenFile* f = file(fd);
  if (!f) return failWith(EBADF);
  touch(*f->node, false);
  return 0;
}

// The lock belongs to the open file, so two opens of one file conflict even within one program.
// The call never waits: a lock held elsewhere gives EWOULDBLOCK.
int MemoryFileSystem::lockExclusive(int fd) {
  OpenFile* f = file(fd);
  if (!f) return failWith(EBADF);
  if (f->node->lockHolder && f->node->lockHolder != f) return failWith(EWOULDBLOCK);
  for (const OpenFile* holder : f->node->sharedHolders)
    if (holder != f) return failWith(EWOULDBLOCK);
  // The caller's own shared lock is turned into the exclusive one, so that it holds one kind at a
  // time.
  f->node->sharedHolders.erase(f);
  f->node->lockHolder = f;
  return 0;
}

int MemoryFileSystem::lockShared(int fd) {
  OpenFile* f = file(fd);
  if (!f) return failWith(EBADF);
  if (f->node->lockHolder && f->node->lockHolder != f) return failWith(EWOULDBLOCK);
  // An exclusive lock of the caller is downgraded; left in place it would go on shutting out other
  // readers.
  if (f->node->lockHolder == f) f->node->lockHolder = nullptr;
  f->node->sharedHolders.insert(f);
  return 0;
}

// Gives the same node a second name, so both names share data and inode. Unlike rename() it
// refuses an existing target.
int MemoryFileSystem::link(const char* from, const char* to) {
  const Found source = lookup(from, false);
  if (source.err != 0) return failWith(source.err);
  if (!source.node) return failWith(ENOENT);
  if (source.node->type == Type::Folder) return failWith(EPERM);
  const Found target = lookup(to, false);
  if (target.err != 0) return failWith(target.err);
  if (target.node) return failWith(EEXIST);
  if (target.folderOnly || special(target.name)) return failWith(ENOENT);
  target.chain.back()->entries[target.name] = source.node;
  noteChange(*target.chain.back(), {{target.name, source.node}});
  touch(*source.node, false);
  changed();
  return 0;
}

int MemoryFileSystem::listFolder(const char* path, std::vector<std::string>& names) {
  const Found f = lookup(path, true);
  if (f.err != 0) return failWith(f.err);
  if (!f.node) return failWith(ENOENT);
  if (f.node->type != Type::Folder) return failWith(ENOTDIR);
  // The names are appended, so whatever the caller's vector already holds stays in front.
  for (const auto& entry : f.node->entries) names.push_back(entry.first);
  return 0;
}
