#pragma once

// The window's one way into a folder's history: what it lists and putting a state back. The
// history's own layout stays behind this.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "restore_run.h"
#include "text.h"

struct HistoryEntry {
  std::size_t number = 0;  // 1: the newest; what `restore` takes
  Text date;               // "16.12.2026"
  Text time;               // "21:40:12"
  int year = 0;
  Text replacedBy;  // what replaced its files: "Zusammenführung", "Korrektur", ...
  // Bytes of the files it keeps (none for a damaged one).
  std::optional<std::uint64_t> size;
  Text damage;  // why it cannot be restored; empty for a sound one
};

struct HistoryEntries {
  std::vector<HistoryEntry> entries;  // newest first
  Text failure;                       // why none could be listed; empty when listed
};

HistoryEntries readHistory(ProgramRun& run, const std::string& folder,
                           const ProtocolSink& protocol);

// Asks, restores the state before generation `number` and tells it on the protocol.
RestoreEnd restoreHistoryState(ProgramRun& run, const std::string& folder, std::size_t number,
                               const ProtocolSink& protocol);
