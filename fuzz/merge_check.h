#pragma once

// What fuzz_merge checks after a merge run: the states of the folders before and after it, and
// the invariants of the run's transaction. A violation traps.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "memory_file_system.h"
#include "merge_run.h"

// The files of a data folder the run reads or writes, in the order of the input's slots; the
// sources have the first four.
inline constexpr const char* kSlotNames[] = {"SCHL2009.DAT", "ARB2009.DAT",  "FLUR2009.DAT",
                                             "Verpaech.dat", "SCHL2009.bak", "ARB2009.bak",
                                             "FLUR2009.bak", "Verpaech.bak"};

struct FolderStates {
  using Snapshot = MemoryFileSystem::Snapshot;
  // Source 1, source 2, target (nullopt: no folder there), and the folders holding them and the
  // files that links lead to.
  std::optional<Snapshot> folders[3], parent, elsewhere;
  // What each slot name of each folder reads as, links followed (nullopt: no regular file).
  std::map<std::string, std::optional<std::string>> files[3];
  // Each folder's history, apart from the folder's own snapshot (its names follow the clock): the
  // files of each finished generation, newest first, and whether a generation is unfinished.
  std::vector<Snapshot> history[3];
  bool unfinishedHistory[3] = {false, false, false};

  static FolderStates take(const MemoryFileSystem& fs, const std::string (&folders)[3]);
};

struct RunOutcome {
  MergeResult result;
  std::string lastLine;           // of the protocol
  bool savedCorrections = false;  // the user said Yes to saving source 1's corrections
  bool injected = false;          // the fault plan hit
  std::size_t openAfterRun = 0;   // descriptors still open once the run is over
  FolderStates after;             // right after the run
  FolderStates next;              // after the next run's transaction on source 1 and target
};

// The invariants of every run; clean is the same run without faults, or null for that run.
void checkRun(const FolderStates& before, const RunOutcome& run, const RunOutcome* clean);
// For a run that wrote the target: its files hold source 1's records and then source 2's,
// shifted by source 1's largest index, the leases of both, and backups of what was there.
void checkMergedFiles(const FolderStates& before, const FolderStates& after);
