#pragma once

// The history of a data folder as the front ends show it, and putting one of its states back:
// the command line's `verlauf` and `restore` and the window's history dialog run these.
#include <cstddef>
#include <string>
#include <vector>

#include "folder_history.h"
#include "merge_run.h"
#include "text.h"

struct HistoryListing {
  std::vector<HistoryGeneration> generations;  // newest first, damaged ones in their place
  std::vector<std::string> foreign;            // what is in the history and not ours
  FolderHistory::Size size;                    // of the generations, and of all, on the disk
  // Why nothing could be listed (the folder missing or busy, the history unreadable); empty when
  // the history was read, also when it holds nothing.
  Text failure;
};
// The folder's history, read while the folder is held still: a save moves files into it. A save
// a killed run left unfinished is settled first (and told in the protocol), so that the list
// is the one a restore then finds.
HistoryListing listHistory(ProgramRun& run, const std::string& folder,
                           const ProtocolSink& protocol);

enum class RestoreEnd {
  Restored,
  Previewed,  // a dry run: what it would do was told, nothing written
  Declined,   // the user said No
  Refused,    // no such state, the folder busy, the history changed meanwhile: nothing written
  Failed      // the save failed: the folder is as it was, or the next run completes it
};

// Puts the folder back to the state before the save of generation `number` (1: the newest):
// tells what it would do, asks, restores and tells the result, one protocol line each. A refusal
// is told in an error box.
RestoreEnd runRestore(ProgramRun& run, const std::string& folder, std::size_t number, bool preview,
                      const ProtocolSink& protocol);
