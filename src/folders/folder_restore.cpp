#include "folder_restore.h"

#include <map>

#include "folder_names.h"

Text damagedText(const FolderHistory& history, const HistoryGeneration& g) {
  return "Der Stand " + pathText(pathIn(history.path(), g.name)) + " ist beschädigt: " + g.damage;
}

DamagedGeneration::DamagedGeneration(const FolderHistory& history, const HistoryGeneration& g)
    : FileError(damagedText(history, g)) {}

std::optional<RestorePlan> planRestore(const FolderHistory& history,
                                       const std::vector<HistoryGeneration>& generations,
                                       std::size_t number) {
  if (number < 1 || number > generations.size()) return std::nullopt;
  // Newest first: a name's state before the wanted save is what the oldest generation up to it
  // that holds the name kept, since nothing touched the name between those two saves. A damaged
  // one on the way may hold the only earlier state of a name: nothing is guessed then.
  std::map<std::string, std::string> from;
  for (std::size_t i = 0; i < number; ++i) {
    const HistoryGeneration& g = generations[i];
    if (g.damaged()) throw DamagedGeneration(history, g);
    for (const std::string& name : g.kept) from[name] = history.filePath(g.name, name);
    for (const std::string& name : g.absent) from[name].clear();
  }
  RestorePlan plan{generations[number - 1], {}};
  for (auto& [name, path] : from) plan.items.push_back({name, std::move(path)});
  return plan;
}

void stageRestore(FolderTransaction& tx, const RestorePlan& plan) {
  tx.keepHistory({plan.generation.note.year, SaveOccasion::Restore});
  // Under the name the folder gives the file now, as a save replaces it; two names differing
  // only in case are refused, as a save refuses them.
  const FolderNames names = FolderNames::list(tx.folder());
  for (const RestorePlan::Item& item : plan.items) {
    const std::string name = names.find(item.name);
    if (item.from.empty())
      tx.stageRemoval(name);
    else
      tx.stageFileCopy(item.from, name);
  }
}
