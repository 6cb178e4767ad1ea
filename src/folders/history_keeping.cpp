// How the history takes in what a save replaced, and what it records of what a save made.
#include <cerrno>

#include "file_error.h"
#include "file_services.h"
#include "folder_history.h"
#include "history_description.h"
#include "path_rules.h"
#include "system_calls.h"
#include "temp_file.h"
#include "text.h"

bool FolderHistory::holds(const std::string& generation, const std::string& name,
                          const std::string& from) const {
  return sameContent(filePath(generation, name), from);
}

bool FolderHistory::take(const std::string& generation, const std::string& from,
                         const std::string& name, const std::string& same) {
  const std::string to = filePath(generation, name);
  if (!nameExists(from)) return false;  // taken before
  if (nameExists(to)) {
    // A crash between the link below and the removal of `from`: the file is here already.
    if (!holds(generation, name, from)) throw FileError(pathText(to) + ": " + errnoText(EEXIST));
    return true;
  }
  // Another name in the generation, on the disk before `from` goes (seal syncs the generation
  // once for all of its files): a rename between two folders may reach the disk as the old
  // name's removal without the new one. A content kept already gets another name of that file.
  if (!same.empty() && sys::link(same.c_str(), to.c_str()) == 0) return true;
  sys::Status st;
  if (sys::lstat(from.c_str(), st) != 0) throwErrno();
  if (st.links > 1) {
    copyAs(from, to, false, 0555);
    return true;
  }
  makeReadOnly(from);
  if (sys::link(from.c_str(), to.c_str()) == 0) return true;
  // Only where the file system has no links, the rename, its new name synced at once: nothing
  // keeps the old name until then.
  if (errno != EPERM && errno != EMLINK && errno != ENOTSUP && errno != ENOSYS) throwErrno();
  renameFile(from, to);
  syncFolder(pathIn(path_, generation));
  return false;
}

std::string FolderHistory::keptContent(const std::vector<HistoryGeneration>& generations,
                                       const std::string& hash, const std::string& from) const {
  if (hash.empty()) return {};
  for (const HistoryGeneration& g : generations) {
    if (g.damaged()) continue;
    for (const auto& [name, kept] : g.hashes)
      if (kept == hash && sameContent(filePath(g.name, name), from)) return filePath(g.name, name);
  }
  return {};
}

void FolderHistory::restamp(const std::string& generation,
                            const std::map<std::string, FileStamp>& stamps) noexcept {
  try {
    std::optional<HistoryGeneration> g = described(generation);
    if (!g) return;
    bool changed = false;
    for (auto& [name, made] : g->made)
      if (const auto now = stamps.find(name); now != stamps.end() && !(made.stamp == now->second)) {
        made.stamp = now->second;
        changed = true;
      }
    if (!changed) return;
    // Replaced whole: a crash leaves the description with the stamps before, or with these.
    const std::string text = describe(*g);
    const std::string description = descriptionPath(generation);
    TempFile temp(description, {});
    temp.write(text.data(), text.size());
    temp.finish();
    renameFile(temp.path(), description);
    temp.release();
  } catch (...) {
    // Past the commit's point of no return a stop request waits for the end of the save.
  }
}
