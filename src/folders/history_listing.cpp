// What the listing of a folder's history shows beside its generations: what lies in it that is
// not ours, and the room it takes.
#include <algorithm>
#include <set>

#include "file_services.h"
#include "folder_history.h"
#include "history_names.h"
#include "system_calls.h"
#include "temp_file.h"

using namespace historynames;
namespace {
using Type = sys::Status::Type;
}  // namespace

std::vector<std::string> FolderHistory::foreignNames() const {
  std::vector<std::string> foreign;
  std::vector<std::string> names;
  if (!usable(dataFolder_, path_, Type::Folder) || sys::listFolder(path_.c_str(), names) != 0)
    return foreign;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (TempFile::isTemporaryName(name) || !unfinishedBase(name).empty()) continue;
    const bool retired = !retiredBase(name).empty();
    if (!retired && !keyOf(name)) {
      foreign.push_back(pathIn(path_, name));
      continue;
    }
    // A pruned generation's folder stays only for what is not ours in it.
    const HistoryGeneration g = retired ? HistoryGeneration{} : read(name);
    if (!retired && g.time.empty()) continue;  // damaged, named as such
    std::vector<std::string> inside;
    if (!usable(dataFolder_, pathIn(path_, name), Type::Folder) ||
        sys::listFolder(pathIn(path_, name).c_str(), inside) != 0)
      continue;
    std::sort(inside.begin(), inside.end());
    for (const std::string& file : inside)
      if (file != kDescriptionName && !TempFile::isTemporaryName(file) &&
          std::find(g.kept.begin(), g.kept.end(), file) == g.kept.end())
        foreign.push_back(filePath(name, file));
  }
  return foreign;
}

FolderHistory::Size FolderHistory::size(const std::vector<HistoryGeneration>& generations) const {
  Size size;
  for (const HistoryGeneration& g : generations) {
    std::uint64_t bytes = 0;
    for (const std::string& name : g.kept) {
      sys::Status st;
      if (sys::lstat(filePath(g.name, name).c_str(), st) == 0) bytes += st.size;
    }
    size.generations.push_back(bytes);
  }
  // A content kept by several generations (or by a generation and a backup) is on the disk once.
  std::set<std::pair<std::uint64_t, std::uint64_t>> counted;
  const auto count = [&](const std::string& path) {
    sys::Status st;
    if (sys::lstat(path.c_str(), st) != 0 || st.type != Type::Regular) return;
    if (counted.insert({st.device, st.inode}).second) size.total += st.size;
  };
  std::vector<std::string> folders;
  if (sys::listFolder(path_.c_str(), folders) != 0) return size;
  for (const std::string& folder : folders) {
    sys::Status st;
    std::vector<std::string> names;
    // Nothing through a link: what lies elsewhere is not the history's.
    if (sys::lstat(pathIn(path_, folder).c_str(), st) != 0 || st.type != Type::Folder ||
        sys::listFolder(pathIn(path_, folder).c_str(), names) != 0) {
      count(pathIn(path_, folder));
      continue;
    }
    for (const std::string& name : names) count(filePath(folder, name));
  }
  return size;
}
