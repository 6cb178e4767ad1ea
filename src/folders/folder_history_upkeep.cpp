// The upkeep of a folder's history: pruning the oldest generations, and removing what cut-off
// saves and prunings left. Only ever what is certainly ours: nothing through a link, nothing of
// anyone whose files this run may not remove.
#include <algorithm>
#include <set>

#include "file_services.h"
#include "folder_history.h"
#include "folder_removal.h"
#include "history_names.h"
#include "system_calls.h"
#include "temp_file.h"

using namespace historynames;
namespace {
using Type = sys::Status::Type;
}  // namespace

// Removes what a generation's folder holds of ours: its files, the description last (it tells
// which files are ours), then the emptied folder. A file someone else put there keeps the folder.
void FolderHistory::clear(const std::string& folderName) noexcept {
  const std::string folder = pathIn(path_, folderName);
  std::vector<std::string> names;
  // Nothing through a link, nothing of anyone whose files we may not remove.
  if (!usable(dataFolder_, path_, Type::Folder) || !usable(dataFolder_, folder, Type::Folder) ||
      sys::listFolder(folder.c_str(), names) != 0)
    return;
  std::set<std::string> kept;
  if (const auto g = described(folderName)) kept.insert(g->kept.begin(), g->kept.end());
  bool description = false;
  for (const std::string& name : names) {
    if (name == kDescriptionName)
      description = true;
    else if (kept.count(name) != 0 || TempFile::isTemporaryName(name))
      sys::unlinkQuietly(pathIn(folder, name).c_str());
  }
  if (description) sys::unlinkQuietly(pathIn(folder, kDescriptionName).c_str());
  removeEmptyFolder(folder);
}

void FolderHistory::prune(const std::string& keep) noexcept {
  try {
    std::size_t sound = 0;
    for (const HistoryGeneration& g : generations()) {
      // The generation just made holds what its save replaced, whatever that was (a link among
      // it shows it damaged): it is never what pruning makes room for.
      if (g.name == keep) {
        if (!g.damaged()) ++sound;
        continue;
      }
      if (!g.damaged() && ++sound <= kKept) continue;
      if (g.damaged()) {
        // Only what is certainly ours goes: a folder holding nothing but our own files.
        std::vector<std::string> names;
        if (!usable(dataFolder_, pathIn(path_, g.name), Type::Folder) ||
            sys::listFolder(pathIn(path_, g.name).c_str(), names) != 0)
          continue;
        const bool ours = std::all_of(names.begin(), names.end(), [&](const std::string& n) {
          return n == kDescriptionName || TempFile::isTemporaryName(n) ||
                 std::find(g.kept.begin(), g.kept.end(), n) != g.kept.end();
        });
        if (!ours) continue;
      }
      // Out of the list first, in one step; its files after.
      const std::string retired = g.name + kRetired;
      if (sys::rename(pathIn(path_, g.name).c_str(), pathIn(path_, retired).c_str()) != 0) continue;
      syncFolder(path_);
      clear(retired);
    }
  } catch (const FileError&) {
  }
}

void FolderHistory::discard(const std::string& generation) noexcept {
  clear(generation);
}

void FolderHistory::tidy() noexcept {
  std::vector<std::string> names;
  if (!usable(dataFolder_, path_, Type::Folder) || sys::listFolder(path_.c_str(), names) != 0)
    return;
  for (const std::string& name : names) {
    if (!retiredBase(name).empty()) {
      clear(name);
      continue;
    }
    if (unfinishedBase(name).empty() || !usable(dataFolder_, pathIn(path_, name), Type::Folder))
      continue;
    // Without a journal, files in an unfinished generation were left by a run that could no
    // longer give them back: they are kept, as a finished generation.
    const HistoryGeneration g = read(name);
    const bool holdsFiles = std::any_of(g.kept.begin(), g.kept.end(), [&](const std::string& n) {
      return nameExists(filePath(name, n));
    });
    try {
      if (holdsFiles)
        seal(name);
      else
        clear(name);
    } catch (const FileError&) {
    }
  }
}
