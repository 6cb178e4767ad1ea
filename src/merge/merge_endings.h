#pragma once

// How a merge run ends, told in one closing protocol line: every text of it is built here.
#include <cstdint>
#include <string>
#include <vector>

#include "interaction.h"
#include "merge_run.h"
#include "text.h"

// Why a run ended without writing its target.
enum class MergeStop {
  NoFolder,           // a folder text is empty
  MissingSource,      // a source folder is not there
  SameSources,        // source 1 and source 2 are one folder
  TargetIsSource1,    // the target is source 1's folder
  TargetIsSource2,    // the target is source 2's folder
  InHistory,          // a folder lies inside a folder's history
  NoYear,             // no year to choose
  NoDataInSource1,    // source 1 holds no field of the year
  NoDataInSource2,    // source 2 holds no field of the year
  UnreadableFile,     // a source file is there but could not be read
  IndicesOutOfRange,  // source 2's indices do not fit after the shift
  CreateDeclined,     // the user did not want the missing target made
  OverwriteDeclined,  // the user did not want the target's year replaced
  Locked,             // another program run is writing the target
  SaveFailed,         // the save failed before its commit: the target is as it was
  SaveInterrupted     // the save failed during its commit: the next run completes it
};

// What the run's result says of such an end (the buttons and the exit status go by it).
MergeEnd endOf(MergeStop why);

// The protocol line that closes a run; answer: to the question whose refusal ended it (creating
// or overwriting the target), which names an answer that was not a No as what it was.
Text closingLine(MergeStop why, BoxResult answer = BoxResult::No);
// Why a folder was not written: another program run was writing it.
Text busyReason();
// A preview went through up to the save, which it leaves out.
Text previewLine();
// Before the closing line of a failed save: the file and the reason.
std::vector<Text> saveFailureLines(const std::string& file, const Text& reason);
// leftOut: the bytes of the sources that are not whole records, left out of the target.
Text writtenLine(std::uint64_t leftOut = 0);
// Right before the written line: where the target's earlier files are kept and how they come
// back.
Text historyKeptLine(const std::string& target, const RestoreWay& way);
// How the folder's state before the save of generation `number` comes back: "mit »Verlauf…«"
// in the window, the command as typed on the command line.
Text restoreHint(const RestoreWay& way, const std::string& folder, std::size_t number);
// A run stopped on request at a safe point; the command line also ends its other commands so.
Text stoppedLine();
// A failure no stage handled; targetTouched: it came while the target was being written.
Text failureLine(const Text& reason, bool targetTouched);

// The log's account of how a run ended, from its closing line.
Text endingLogText(const Text& closing);
