#pragma once

// A file system held in memory for the fuzz targets, installed with sys::install(): folders,
// regular files, symbolic links and "other" nodes (FIFOs without a writer), descriptors with
// their own position and flags, POSIX errors, inode numbers that are reused once freed as real
// file systems reuse them, exclusive locks per open file, and an optional capacity beyond which
// writes fail with ENOSPC. Paths without a leading '/' start at the root. Permission bits are
// kept but not enforced (the program runs as root). A power loss can be replayed: see crash().
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "system_calls.h"

class MemoryFileSystem final : public sys::FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // Back to an empty root folder: every descriptor closed, no capacity limit, names of
  // temporary files counted from the start again. Fuzz targets reset at the end of each input,
  // so that libFuzzer does not take the memory the input used for a leak.
  void reset();
  // The bytes all regular files may hold together; nullopt: no limit.
  void setCapacity(std::optional<std::uint64_t> bytes) { capacity_ = bytes; }
  std::uint64_t usedBytes() const { return used_; }
  std::size_t openDescriptors() const { return files_.size(); }

  // Setting up, outside the fault seam and the capacity. Each replaces whatever the name holds
  // (a folder only by a folder, which is kept); the folder above must exist (putFolder makes
  // it). False when the name cannot be placed.
  bool putFolder(const std::string& path);
  bool putFile(const std::string& path, std::string_view data);
  bool putOther(const std::string& path);
  bool putSymlink(const std::string& path, const std::string& target);

  // Every name in a folder, hidden ones included, with a letter for its type and its content
  // ("F" + bytes, "D", "O", "L" + link target); nullopt when the path is no folder.
  using Snapshot = std::map<std::string, std::string>;
  std::optional<Snapshot> snapshot(const std::string& folder) const;
  // The bytes of a regular file (links followed); nullopt for anything else.
  std::optional<std::string> contents(const std::string& path) const;

  // Power loss. The disk holds what was synced; what was not may be lost, node by node:
  // - a file comes back with its bytes as of its last fsync, or as they are now;
  // - a folder with its names as of its own last fsync, and any of the changes to its names
  //   since (a new name, a removal, a rename within it as one change, a new folder's name in its
  //   parent), kept in the order in which they touched each name, but not in the order among
  //   names: a change to one name may be lost while a later change to another one is kept.
  // What put* set up counts as synced. Calls `each` with the tree of every state in which the
  // nodes under `folder` (names followed as they were and as they are) may come back together,
  // nodes elsewhere as seen now; returns how many there were. In each tree no descriptor is
  // open, no lock is held, and everything counts as synced.
  using CrashState = std::function<void(std::unique_ptr<MemoryFileSystem>)>;
  std::uint64_t forEachCrashState(const std::string& folder, const CrashState& each) const;
  // `into` becomes a copy of this tree, as a crash that loses nothing leaves it.
  void copyTo(MemoryFileSystem& into) const;
  // Called after each call that changed the tree or what is synced of it.
  void onChange(std::function<void()> observer) { onChange_ = std::move(observer); }

  int open(const char* path, int flags, mode_t mode) override;
  int mkstemp(char* pattern) override;
  ssize_t read(int fd, void* buf, std::size_t n) override;
  ssize_t write(int fd, const void* buf, std::size_t n) override;
  int close(int fd) override;
  int fsync(int fd) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;
  int mkdir(const char* path, mode_t mode) override;
  int rmdir(const char* path) override;
  int fstat(int fd, sys::Status& st) override;
  int stat(const char* path, sys::Status& st) override;
  int lstat(const char* path, sys::Status& st) override;
  off_t lseek(int fd, off_t offset, int whence) override;
  int fchmod(int fd, mode_t mode) override;
  // Every node belongs to root: the call is taken and changes nothing but the change time.
  int fchown(int fd, std::uint32_t owner, std::uint32_t group) override;
  int lockExclusive(int fd) override;
  int lockShared(int fd) override;
  int link(const char* from, const char* to) override;
  int replaceBlocked(const char*) override { return 0; }
  bool setDirect(int, bool) override { return false; }
  int defaultAccessBits(const char*, mode_t&) override {
    errno = ENODATA;
    return -1;
  }
  int grantUser(int, std::uint32_t, mode_t, bool) override {
    errno = ENOTSUP;
    return -1;
  }
  int cloneFile(int, int) override {
    errno = EOPNOTSUPP;
    return -1;
  }
  int listFolder(const char* path, std::vector<std::string>& names) override;
  mode_t umask() override { return 022; }
  int readExtendedAccess(const char*, sys::ExtendedAccess& out) override {
    out = {};
    return 0;
  }
  int writeExtendedAccess(int, const sys::ExtendedAccess&) override { return 0; }

 private:
  struct OpenFile;
  struct Node;
  using NodePtr = std::shared_ptr<Node>;
  // A folder's names; found by a part of a path without making a string of it.
  using Names = std::map<std::string, NodePtr, std::less<>>;
  struct Node {
    MemoryFileSystem* fs;
    sys::Status::Type type;
    std::uint64_t inode;
    mode_t permissions;
    std::string data;  // a file's bytes, a link's target
    Names entries;     // a folder's names
    const OpenFile* lockHolder = nullptr;
    std::set<const OpenFile*> sharedHolders;
    // Ticks of the file system's clock at the last change of the content and of the node.
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::string syncedData;  // a file's bytes as of its last fsync
    Names syncedEntries;     // a folder's names as of its last fsync
    // The changes to a folder's names since its last fsync, each the names it sets (null:
    // removed) at once.
    std::vector<Names> changesSinceSync;
    ~Node();  // gives back its bytes and its inode
  };
  struct OpenFile {
    NodePtr node;
    int flags;
    std::uint64_t position = 0;
  };
  // Where a path leads: the folders down to the last name, that name, and the node it names
  // (null when there is none); err is set when the path cannot be followed that far.
  struct Found {
    std::vector<NodePtr> chain;
    std::string name;
    NodePtr node;
    int err = 0;
    bool folderOnly = false;  // the path ended in '/'
  };
  Found lookup(std::string_view path, bool followLast) const;
  Found lookupFrom(std::string_view path, bool followLast, std::vector<NodePtr> chain,
                   int depth) const;
  NodePtr makeNode(sys::Status::Type type, mode_t permissions);
  bool place(const std::string& path, const NodePtr& node);
  void resize(Node& node, std::size_t size);
  void touch(Node& node, bool content) {
    node.changed = ++clock_;
    if (content) node.modified = node.changed;
  }
  OpenFile* file(int fd) const;
  int statPath(const char* path, bool followLast, sys::Status& st) const;
  // "", "." and "..": names that no call may add or take away.
  static bool special(const std::string& name);
  void noteChange(Node& folder, Names names) {
    folder.changesSinceSync.push_back(std::move(names));
  }
  // For each node whose synced state differs from what is seen now, how it may come back.
  struct CrashOption {
    bool syncedData = false;  // a file: its bytes as of its last fsync
    Names entries;            // a folder: the names it comes back with
  };
  using CrashOptions = std::vector<std::pair<const Node*, std::vector<CrashOption>>>;
  CrashOptions crashOptions(const std::string& folder) const;
  void copyAfterCrash(const std::map<const Node*, const CrashOption*>& picked,
                      MemoryFileSystem& into) const;
  void changed() const {
    if (onChange_) onChange_();
  }

  // Declared before the tree, so that they outlive the nodes that update them.
  std::uint64_t used_ = 0;
  std::set<std::uint64_t> inodes_;
  std::optional<std::uint64_t> capacity_;
  std::uint64_t tempCounter_ = 0;
  // Stands in for the time stamps: one tick per change.
  std::int64_t clock_ = 0;
  NodePtr root_;
  std::map<int, std::shared_ptr<OpenFile>> files_;
  std::function<void()> onChange_;
};
