#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "folder_transaction.h"
#include "harvest_year.h"
#include "program_run.h"

// What the merge run takes: three folders and a year.
struct MergeInput {
  std::string folder1;              // source 1 (native path)
  std::string folder2;              // source 2
  std::string target;               // target folder
  std::optional<HarvestYear> year;  // none: there is no year to choose
};

enum class MergeEnd {
  Refused,            // ended before writing: no year, a source without data, a refused input
  Locked,             // another program run is writing the target; nothing written
  OverwriteDeclined,  // reached the end stage without writing the target
  Written,            // every target file written
  SaveFailed          // the save failed; the target is as it was (or completes next time)
};

// How many records of each kind a merge put into the target.
struct MergedCounts {
  std::size_t fields = 0, work = 0, parts = 0, leases = 0;
};

struct MergeResult {
  MergeEnd end = MergeEnd::Refused;
  HarvestYear year = 0;   // the year of the run, 0 when it ended before reading one
  MergedCounts counts{};  // when written (or, in a preview, when it would have been)
  // In a preview run that would write: the folder to be made (empty when it is there) and what
  // would be written into the target.
  std::string folderToCreate{};
  std::vector<FolderPreview::Step> preview{};
  // Start disabled and the print button enabled (the run reached its end stage).
  bool reachedEndStage() const { return end != MergeEnd::Refused && end != MergeEnd::Locked; }
};

// Appends one protocol line.
using ProtocolSink = std::function<void(const Text& line)>;

// The merge run of the Start button: both sources of the year into the target folder.
MergeResult runMerge(ProgramRun& run, const MergeInput& input, const ProtocolSink& protocol);
