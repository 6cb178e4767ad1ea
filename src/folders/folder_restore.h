#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "folder_history.h"
#include "folder_transaction.h"

// What putting a folder back to the state before one of its saves does: every name that save or
// any later one touched gets what it held before the earliest of them, a file of the history or
// no file at all.
struct RestorePlan {
  struct Item {
    std::string name;        // in the data folder
    std::string from;        // the history's file that goes back; "" where the name held no file
    std::string generation;  // the generation that keeps it
    std::string hash;        // its content's hash as it was kept; "" where none was recorded
  };
  HistoryGeneration generation;  // the one whose state comes back
  std::vector<Item> items;       // in the order of the names
};

// "Der Stand … ist beschädigt: " and why: a damaged generation, named by its folder.
Text damagedText(const FolderHistory& history, const HistoryGeneration& g);

// A generation that a restore would need and that is damaged; its text names it and why.
class DamagedGeneration : public FileError {
 public:
  DamagedGeneration(const FolderHistory& history, const HistoryGeneration& g);
};

// The plan for going back to the state before the save of generation `number` (1: the newest)
// of the list (newest first); nothing when there is no such generation. Throws
// DamagedGeneration where that generation or a newer one is damaged.
std::optional<RestorePlan> planRestore(const FolderHistory& history,
                                       const std::vector<HistoryGeneration>& generations,
                                       std::size_t number);

// Stages the plan into the folder's transaction, which keeps what it replaces as a new
// generation; each file under the name the folder has for it in any case, with the owner, group,
// bits and extended access of the file it replaces, and only where its content differs from what
// the folder holds. A file of the history is used only as a regular file of the folder's owner
// (never through a link) holding the bytes recorded when it was kept. Throws DamagedGeneration
// naming a file that is not, FileError otherwise (NameClash where two names differ only in case).
void stageRestore(FolderTransaction& tx, const RestorePlan& plan);
