// What a power loss leaves of the tree of memory_file_system.cpp.
#include <set>

#include "memory_file_system.h"

using Type = posix::Status::Type;

bool MemoryFileSystem::Node::synced() const {
  if (type == Type::Regular) return data == syncedData;
  if (type == Type::Folder) return entries == syncedEntries;
  return true;
}

std::vector<const MemoryFileSystem::Node*> MemoryFileSystem::unsyncedUnder(
    const std::string& folder) const {
  std::vector<const Node*> unsynced;
  const Found f = lookup(folder, true);
  if (f.err != 0 || !f.node) return unsynced;
  std::set<const Node*> seen;
  // Both states of every folder are followed: a name that only the synced state still holds
  // leads to a node that a crash may bring back.
  const std::function<void(const Node&)> visit = [&](const Node& node) {
    if (!seen.insert(&node).second) return;
    if (!node.synced()) unsynced.push_back(&node);
    for (const auto& entry : node.entries) visit(*entry.second);
    for (const auto& entry : node.syncedEntries) visit(*entry.second);
  };
  visit(*f.node);
  return unsynced;
}

std::size_t MemoryFileSystem::unsyncedNodes(const std::string& folder) const {
  return unsyncedUnder(folder).size();
}

void MemoryFileSystem::crash(const std::string& folder, std::uint64_t state,
                             MemoryFileSystem& into) const {
  const std::vector<const Node*> unsynced = unsyncedUnder(folder);
  std::set<const Node*> comesBackSynced;
  for (std::size_t i = 0; i < unsynced.size(); ++i)
    if ((state >> i) & 1) comesBackSynced.insert(unsynced[i]);
  into.files_.clear();
  into.root_.reset();
  into.capacity_.reset();
  into.tempCounter_ = tempCounter_;
  // Copied once each, so that a file under two names stays one file.
  std::map<const Node*, NodePtr> copies;
  const std::function<NodePtr(const Node&)> copy = [&](const Node& node) {
    if (const auto it = copies.find(&node); it != copies.end()) return it->second;
    const bool old = comesBackSynced.count(&node) != 0;
    const NodePtr c(new Node{&into, node.type, node.inode, node.permissions, {}, {}, nullptr, {}, {}});
    into.inodes_.insert(node.inode);
    copies[&node] = c;
    const std::string& data = old && node.type == Type::Regular ? node.syncedData : node.data;
    if (node.type == Type::Regular) into.resize(*c, data.size());
    c->data = data;
    c->syncedData = data;
    for (const auto& [name, child] : old ? node.syncedEntries : node.entries)
      c->entries[name] = copy(*child);
    c->syncedEntries = c->entries;
    return c;
  };
  into.root_ = copy(*root_);
}
