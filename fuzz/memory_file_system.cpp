/*
 * Keeps a tree of nodes in memory, finds them by path and sets up the files a run starts from. The
 * put functions make a node first and hand it to place(), which finds its folder with lookup() and
 * enters the name there; snapshot() and contents() read back through the same lookup(). A node
 * gives its bytes back to used_ and its number back to inodes_ when it dies, so both must outlive
 * the nodes.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cerrno>

using Type = sys::Status::Type;

namespace {
// Limits links nested in one another, not links met in all: the path itself has depth 0 and a
// seventeenth level fails with ELOOP, which also ends a link to itself.
constexpr int kMaxLinks = 16;
}

// Runs once no folder's names, current or synced, and no open file hold the node, so a file that
// lost its name while open still counts in used_ and keeps its inode number.
MemoryFileSystem::Node::~Node() {
  if (type == Type::Regular) fs->used_ -= data.size();
  fs->inodes_.erase(inode);
}

bool MemoryFileSystem::special(const std::string& name) {
  return name.empty() || name == "." || name == "..";
}

MemoryFileSystem::MemoryFileSystem() {
  reset();
}

MemoryFileSystem::~MemoryFileSystem() {
  files_.clear();
  root_.reset();
}

void MemoryFileSystem::reset() {
  files_.clear();
  // The root stays, so that a fuzz target resetting at the end of an input frees everything
  // that input made.
  if (!root_) root_ = makeNode(Type::Folder, 0755);
  root_->entries.clear();
  root_->syncedEntries.clear();
  root_->changesSinceSync.clear();
  root_->permissions = 0755;
  root_->lockHolder = nullptr;
  capacity_.reset();
  tempCounter_ = 0;
}

MemoryFileSystem::NodePtr MemoryFileSystem::makeNode(Type type, mode_t permissions) {
  // The lowest number not in use, as a real file system hands out freed inodes again.
  std::uint64_t inode = 2;
  // The set runs in ascending order, so the first mismatch is the lowest gap: with 2, 3 and 5 in
  // use this stops at 5 and gives 4.
  for (const std::uint64_t used : inodes_) {
    if (used != inode) break;
    ++inode;
  }
  inodes_.insert(inode);
  NodePtr node(
      new Node{this, type, inode, permissions & 07777, {}, {}, nullptr, {}, {}, {}, {}, {}, {}});
  touch(*node, true);
  return node;
}

// A regular file's length must change only through here, because its destructor takes data.size()
// off used_. With 100 bytes used, growing a file from 30 to 50 gives 100 - 30 + 50 = 120. The
// capacity is not checked.
void MemoryFileSystem::resize(Node& node, std::size_t size) {
  used_ = used_ - node.data.size() + size;
  node.data.resize(size);
}

MemoryFileSystem::OpenFile* MemoryFileSystem::file(int fd) const {
  const auto it = files_.find(fd);
  return it == files_.end() ? nullptr : it->second.get();
}

MemoryFileSystem::Found MemoryFileSystem::lookup(std::string_view path, bool followLast) const {
  std::vector<NodePtr> chain;
  // Deep enough for the paths of the targets, so that walking one costs no allocation but this.
  chain.reserve(8);
  chain.push_back(root_);
  return lookupFrom(path, followLast, std::move(chain), 0);
}

MemoryFileSystem::Found MemoryFileSystem::lookupFrom(std::string_view path, bool followLast,
                                                     std::vector<NodePtr> chain, int depth) const {
  Found f;
  const auto fail = [&f](int err) {
    f.err = err;
    return f;
  };
  if (depth > kMaxLinks) return fail(ELOOP);
  if (path.empty()) return fail(ENOENT);
  if (path[0] == '/') chain = {root_};
  f.folderOnly = path.back() == '/';
  // The names between the slashes, one at a time, as views of the path; a path of slashes alone
  // names the root itself.
  std::size_t at = path.find_first_not_of('/');
  const bool rootItself = at == std::string_view::npos;
  for (;;) {
    std::string_view part = ".";
    if (!rootItself) {
      const std::size_t end = std::min(path.find('/', at), path.size());
      part = path.substr(at, end - at);
      at = path.find_first_not_of('/', end);
    }
    const bool last = rootItself || at == std::string_view::npos;
    const Node& folder = *chain.back();
    // The round before may have pushed a file: in "a/f/x" with f a file, it is the round for x
    // that fails here.
    if (folder.type != Type::Folder) return fail(ENOTDIR);
    NodePtr next;
    if (part == ".")
      next = chain.back();
    else if (part == "..")
      next = chain.size() > 1 ? chain[chain.size() - 2] : chain.back();
    else if (const auto it = folder.entries.find(part); it != folder.entries.end())
      next = it->second;
    // A missing last name is no error: err stays 0 and node null, which lets place() add the name.
    // A trailing slash follows a link even without followLast.
    if (last && !(next && next->type == Type::Symlink && (followLast || f.folderOnly))) {
      f.chain = std::move(chain);
      f.name = part;
      f.node = next;
      if (next && f.folderOnly && next->type != Type::Folder) f.err = ENOTDIR;
      return f;
    }
    if (!next) return fail(ENOENT);
    if (next->type == Type::Symlink) {
      Found target = lookupFrom(next->data, true, chain, depth + 1);
      if (last) {
        if (target.node && f.folderOnly && target.node->type != Type::Folder) target.err = ENOTDIR;
        return target;
      }
      if (target.err != 0) return target;
      if (!target.node) return fail(ENOENT);
      // From here on ".." means the parent of the link's target: with /l -> a/b, "/l/.." is a.
      chain = std::move(target.chain);
      chain.push_back(target.node);
    } else if (part == "..") {
      if (chain.size() > 1) chain.pop_back();
    } else if (part != ".") {
      chain.push_back(next);
    }
  }
}

bool MemoryFileSystem::place(const std::string& path, const NodePtr& node) {
  const Found f = lookup(path, false);
  if (f.err != 0) return false;
  if (f.node && f.node->type == Type::Folder) return node->type == Type::Folder;
  if (special(f.name)) return false;
  // What is set up was on the disk before anything ran.
  node->syncedData = node->data;
  f.chain.back()->entries[f.name] = node;
  f.chain.back()->syncedEntries[f.name] = node;
  return true;
}

bool MemoryFileSystem::putFolder(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const auto slash = trimmed.rfind('/');
  // Goes up first and makes folders on the way back: "/a/b" makes /a, then itself. The test for
  // slash > 0 ends this at the root.
  if (slash != std::string::npos && slash > 0 && !putFolder(trimmed.substr(0, slash))) return false;
  return place(trimmed, makeNode(Type::Folder, 0755));
}

bool MemoryFileSystem::putFile(const std::string& path, std::string_view data) {
  const NodePtr node = makeNode(Type::Regular, 0644);
  resize(*node, data.size());
  std::copy(data.begin(), data.end(), node->data.begin());
  return place(path, node);
}

bool MemoryFileSystem::putOther(const std::string& path) {
  return place(path, makeNode(Type::Other, 0644));
}

bool MemoryFileSystem::putSymlink(const std::string& path, const std::string& target) {
  const NodePtr node = makeNode(Type::Symlink, 0777);
  // Set without resize(), as only regular files count in used_.
  node->data = target;
  return place(path, node);
}

std::optional<MemoryFileSystem::Snapshot> MemoryFileSystem::snapshot(
    const std::string& folder) const {
  const Found f = lookup(folder, true);
  if (f.err != 0 || !f.node || f.node->type != Type::Folder) return std::nullopt;
  Snapshot s;
  for (const auto& [name, node] : f.node->entries) {
    // Indexed by the value of Type, so the letters must keep the order of its enumerators.
    static const char* const letters[] = {"F", "D", "L", "O"};
    s[name] = letters[static_cast<int>(node->type)];
    if (node->type == Type::Regular || node->type == Type::Symlink) s[name] += node->data;
  }
  return s;
}

std::optional<std::string> MemoryFileSystem::contents(const std::string& path) const {
  const Found f = lookup(path, true);
  if (f.err != 0 || !f.node || f.node->type != Type::Regular) return std::nullopt;
  return f.node->data;
}
