#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "file_services.h"
#include "path_rules.h"

// What the field data keep for a whole program run: the switches and the register of files already
// copied to ".bak". One instance per program run.
class BackedUpFileRegister {
 public:
  // A file counts by what the file system says is the same file, however its path is spelled.
  bool contains(const std::string& file) const {
    const auto id = fileIdentity(file);
    return id && ids_.count(key(*id)) != 0;
  }
  // Registers the file now found under that name; a name that leads nowhere is not registered.
  void add(const std::string& file) {
    if (const auto id = fileIdentity(file)) ids_.insert(key(*id));
  }
  std::size_t size() const { return ids_.size(); }

 private:
  static std::pair<std::uint64_t, std::uint64_t> key(const FileIdentity& id) {
    return {id.device, id.inode};
  }
  std::set<std::pair<std::uint64_t, std::uint64_t>> ids_;
};

struct FieldDataState {
  bool CheckOnLoad = true;
  bool FlurCheckEnabled = true;
  bool BackupEnabled = true;
  // A run that shows what it would write and writes nothing into any data folder.
  bool preview = false;
  BackedUpFileRegister BackedUpFiles;
};
