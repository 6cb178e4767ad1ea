#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "folder_history.h"
#include "folder_restore.h"
#include "interaction.h"
#include "program_run.h"
#include "text.h"

// The texts of the history and of restoring it, each built here once.
// When a generation's save was made, as the list shows it: "16.12.2026", "21:40:12".
Text generationDate(const HistoryGeneration& g);
Text generationTime(const HistoryGeneration& g);
// What replaced a generation's files, and who made it where that was another user of the
// folder: "Zusammenführung, angelegt von ben".
Text replacedByText(const HistoryGeneration& g);
Text noHistoryText(const std::string& folder);
Text noSuchStateText(const std::string& folder, std::size_t number);
Text historyChangedText(const std::string& folder);
Text historyHeading();
// A size as the lists show it, in kilobytes rounded up as Windows' own lists do: "0 KB",
// "1 KB", "1.234 KB".
Text sizeText(std::uint64_t bytes);
// A damaged generation's line names its folder and what is wrong with it; a sound one's tells
// the bytes of the files it keeps.
Text historyLine(std::size_t number, const HistoryGeneration& g, std::uint64_t bytes,
                 const std::string& history);
// What the whole history takes on the disk, each content once.
Text historyTotalLine(std::uint64_t bytes);
Text foreignInHistoryLine(const std::string& path);
Text historyUnreadableText(const std::string& history, const Text& reason);
// What a restore would do, one line a file after a heading line.
std::vector<Text> restorePlanLines(const RestorePlan& plan);
Text restoreDryRunLine();
Text restoreQuestion(const std::string& folder, const HistoryGeneration& g);
// answer: the one that was not Yes.
Text restoreDeclinedLine(BoxResult answer = BoxResult::No);
// completesNextTime: the failure came after the journal; the next run into the folder settles it.
std::vector<Text> restoreFailedLines(const std::string& file, const Text& reason,
                                     bool completesNextTime);
// keptAgain: the replaced state became generation 1; way: how that one comes back in turn.
Text restoredLine(const std::string& folder, const HistoryGeneration& g, bool keptAgain,
                  const RestoreWay& way);
