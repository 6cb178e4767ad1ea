// What a power loss leaves of the tree of memory_file_system.cpp.
#include <set>
#include <stdexcept>

#include "memory_file_system.h"

using Type = sys::Status::Type;

namespace {
// Enough for every change a save makes to a folder between two of its syncs.
constexpr std::size_t kMaxFolderStates = 1 << 16;

// The subsets of a folder's changes that a crash may keep: a change is kept only where every
// earlier change to one of its names is kept too. The first keeps them all.
template <class Changes>
std::vector<std::vector<bool>> keptSubsets(const Changes& changes) {
  std::vector<std::vector<bool>> subsets;
  std::vector<bool> kept(changes.size());
  const std::function<void(std::size_t, const std::set<std::string>&)> pick =
      [&](std::size_t i, const std::set<std::string>& lostNames) {
        if (subsets.size() > kMaxFolderStates)
          throw std::length_error("too many crash states for one folder");
        if (i == changes.size()) {
          subsets.push_back(kept);
          return;
        }
        bool keepable = true;
        std::set<std::string> lost = lostNames;
        for (const auto& entry : changes[i]) {
          keepable = keepable && lostNames.count(entry.first) == 0;
          lost.insert(entry.first);
        }
        if (keepable) {
          kept[i] = true;
          pick(i + 1, lostNames);
        }
        kept[i] = false;
        pick(i + 1, lost);
      };
  pick(0, {});
  return subsets;
}
}  // namespace

MemoryFileSystem::CrashOptions MemoryFileSystem::crashOptions(const std::string& folder) const {
  CrashOptions options;
  const Found f = lookup(folder, true);
  if (f.err != 0 || !f.node) return options;
  std::set<const Node*> seen;
  // Every name a crash may bring back is followed: as it is, as synced, as any change set it.
  const std::function<void(const Node&)> visit = [&](const Node& node) {
    if (!seen.insert(&node).second) return;
    if (node.type == Type::Regular && node.data != node.syncedData)
      options.push_back({&node, {CrashOption{}, CrashOption{true, {}}}});
    if (node.type == Type::Folder && !node.changesSinceSync.empty()) {
      std::vector<CrashOption> ways;
      for (const std::vector<bool>& kept : keptSubsets(node.changesSinceSync)) {
        CrashOption way{false, node.syncedEntries};
        for (std::size_t i = 0; i < kept.size(); ++i) {
          if (!kept[i]) continue;
          for (const auto& [name, to] : node.changesSinceSync[i]) {
            if (to)
              way.entries[name] = to;
            else
              way.entries.erase(name);
          }
        }
        ways.push_back(std::move(way));
      }
      options.emplace_back(&node, std::move(ways));
    }
    for (const auto& entry : node.entries) visit(*entry.second);
    for (const auto& entry : node.syncedEntries) visit(*entry.second);
    for (const auto& change : node.changesSinceSync)
      for (const auto& entry : change)
        if (entry.second) visit(*entry.second);
  };
  visit(*f.node);
  return options;
}

std::uint64_t MemoryFileSystem::forEachCrashState(const std::string& folder,
                                                  const CrashState& each) const {
  const CrashOptions options = crashOptions(folder);
  std::vector<std::size_t> at(options.size(), 0);
  std::uint64_t count = 0;
  for (;;) {
    std::map<const Node*, const CrashOption*> picked;
    for (std::size_t i = 0; i < options.size(); ++i)
      picked[options[i].first] = &options[i].second[at[i]];
    auto tree = std::make_unique<MemoryFileSystem>();
    copyAfterCrash(picked, *tree);
    each(std::move(tree));
    ++count;
    // The next combination, the first node's way counting fastest.
    std::size_t i = 0;
    while (i < options.size() && ++at[i] == options[i].second.size()) at[i++] = 0;
    if (i == options.size()) return count;
  }
}

void MemoryFileSystem::copyTo(MemoryFileSystem& into) const {
  copyAfterCrash({}, into);
}

void MemoryFileSystem::copyAfterCrash(const std::map<const Node*, const CrashOption*>& picked,
                                      MemoryFileSystem& into) const {
  into.files_.clear();
  into.root_.reset();
  into.capacity_.reset();
  into.tempCounter_ = tempCounter_;
  into.clock_ = clock_;
  // Copied once each, so that a file under two names stays one file.
  std::map<const Node*, NodePtr> copies;
  const std::function<NodePtr(const Node&)> copy = [&](const Node& node) {
    if (const auto it = copies.find(&node); it != copies.end()) return it->second;
    const auto way = picked.find(&node);
    const CrashOption* option = way == picked.end() ? nullptr : way->second;
    const NodePtr c(new Node{
        &into, node.type, node.inode, node.permissions, {}, {}, nullptr, {}, {}, {}, {}, {}, {}});
    into.inodes_.insert(node.inode);
    copies[&node] = c;
    const std::string& data = option && option->syncedData ? node.syncedData : node.data;
    if (node.type == Type::Regular) into.resize(*c, data.size());
    c->data = data;
    c->syncedData = data;
    c->modified = node.modified;
    c->changed = node.changed;
    const bool crashed = option && node.type == Type::Folder;
    for (const auto& [name, child] : crashed ? option->entries : node.entries)
      c->entries[name] = copy(*child);
    c->syncedEntries = c->entries;
    return c;
  };
  into.root_ = copy(*root_);
}
