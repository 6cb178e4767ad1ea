#include "folder_restore.h"

#include <map>

std::optional<RestorePlan> planRestore(const FolderHistory& history,
                                       const std::vector<HistoryGeneration>& generations,
                                       std::size_t number) {
  if (number < 1 || number > generations.size()) return std::nullopt;
  // Newest first: a name's state before the wanted save is what the oldest generation up to it
  // that holds the name kept, since nothing touched the name between those two saves.
  std::map<std::string, std::string> from;
  for (std::size_t i = 0; i < number; ++i) {
    const HistoryGeneration& g = generations[i];
    for (const std::string& name : g.kept) from[name] = history.filePath(g.name, name);
    for (const std::string& name : g.absent) from[name].clear();
  }
  RestorePlan plan{generations[number - 1], {}};
  for (auto& [name, path] : from) plan.items.push_back({name, std::move(path)});
  return plan;
}

void stageRestore(FolderTransaction& tx, const RestorePlan& plan) {
  tx.keepHistory({plan.generation.note.year, SaveOccasion::Restore});
  for (const RestorePlan::Item& item : plan.items) {
    if (item.from.empty())
      tx.stageRemoval(item.name);
    else
      tx.stageFileCopy(item.from, item.name);
  }
}
