#include "folder_restore.h"

#include <map>

#include "file_services.h"
#include "folder_names.h"
#include "system_calls.h"

Text damagedText(const FolderHistory& history, const HistoryGeneration& g) {
  // Someone else's is not damaged, only not ours to use.
  return "Der Stand " + pathText(pathIn(history.path(), g.name)) +
         (g.untrusted ? Text(" bleibt unberührt: ") : Text(" ist beschädigt: ")) + g.damage;
}

DamagedGeneration::DamagedGeneration(const FolderHistory& history, const HistoryGeneration& g)
    : FileError(damagedText(history, g)) {}

std::optional<RestorePlan> planRestore(const FolderHistory& history,
                                       const std::vector<HistoryGeneration>& generations,
                                       std::size_t number) {
  if (number < 1 || number > generations.size()) return std::nullopt;
  // Newest first: a name's state before the wanted save is what the oldest generation up to it
  // that holds the name kept, since nothing touched the name between those two saves. A damaged
  // one on the way matters only for a name it holds that no older one up to the wanted one
  // holds: nothing is guessed then. Every other name is known without it.
  if (generations[number - 1].damaged()) throw DamagedGeneration(history, generations[number - 1]);
  std::map<std::string, RestorePlan::Item> from;
  std::map<std::string, const HistoryGeneration*> unsure;
  for (std::size_t i = 0; i < number; ++i) {
    const HistoryGeneration& g = generations[i];
    if (g.damaged()) {
      for (const auto* names : {&g.kept, &g.absent})
        for (const std::string& name : *names) unsure[name] = &g;
      continue;
    }
    for (const std::string& name : g.kept) unsure.erase(name);
    for (const std::string& name : g.absent) unsure.erase(name);
    for (const std::string& name : g.kept) {
      const auto hash = g.hashes.find(name);
      from[name] = {name, history.filePath(g.name, name), g.name,
                    hash == g.hashes.end() ? std::string() : hash->second};
    }
    for (const std::string& name : g.absent) from[name] = {name, {}, {}, {}};
  }
  if (!unsure.empty()) throw DamagedGeneration(history, *unsure.begin()->second);
  RestorePlan plan{generations[number - 1], {}};
  for (auto& entry : from) plan.items.push_back(std::move(entry.second));
  return plan;
}

namespace {
// Opens a file of the history for its restore, checked: throws DamagedGeneration naming it where
// it is not what its generation kept. Returns it with its hash ("" where none was recorded).
std::pair<OpenedInput, std::string> openKept(const FolderHistory& history,
                                             const RestorePlan::Item& item) {
  const auto damaged = [&](const Text& why) {
    HistoryGeneration g;
    g.name = item.generation;
    g.damage = pathText(item.name) + why;
    return DamagedGeneration(history, g);
  };
  OpenedInput in;
  try {
    in = openInput(item.from, false);
  } catch (const FileError& e) {
    throw damaged(Text(": ") + e.text());
  }
  try {
    sys::Status st;
    if (sys::fstat(in.fd, st) != 0) throwErrno();
    if (!history.belongsHere(st))
      throw damaged(Text(" gehört einem anderen Benutzer als der Ordner"));
    std::string hash = inputHash(in);
    if (!item.hash.empty() && hash != item.hash)
      throw damaged(Text(" wurde verändert, seit der Stand aufbewahrt wurde"));
    return {in, hash};
  } catch (...) {
    sys::closeQuietly(in.fd);
    throw;
  }
}

// Whether the folder's file holds those bytes already.
bool holdsAlready(const std::string& file, const std::string& hash) {
  if (!nameExists(file)) return false;
  try {
    return fileHash(file) == hash;
  } catch (const FileError&) {
    return false;
  }
}
}  // namespace

void stageRestore(FolderTransaction& tx, const RestorePlan& plan) {
  tx.keepHistory({plan.generation.note.year, SaveOccasion::Restore});
  // Under the name the folder gives the file now, as a save replaces it; two names differing
  // only in case are refused, as a save refuses them.
  const FolderNames names = FolderNames::list(tx.folder());
  const FolderHistory history(tx.folder());
  for (const RestorePlan::Item& item : plan.items) {
    const std::string name = names.find(item.name);
    if (item.from.empty()) {
      tx.stageRemoval(name);
      continue;
    }
    const auto [in, hash] = openKept(history, item);
    try {
      if (!holdsAlready(pathIn(tx.folder(), name), hash)) tx.stageFileCopy(in, item.from, name);
    } catch (...) {
      sys::closeQuietly(in.fd);
      throw;
    }
    sys::closeQuietly(in.fd);
  }
}
