#pragma once

#include <functional>
#include <string>
#include <vector>

#include "program_run.h"

// What the merge run takes from the main window.
struct MergeInput {
  std::vector<std::string> yearItems;  // the year list's items, e.g. "2009"
  int selectedYear = -1;               // index of the selected item, -1 for none
  std::string folder1;                 // source 1 (native path)
  std::string folder2;                 // source 2
  std::string target;                  // target folder
};

enum class MergeEnd {
  Refused,            // ended before writing: no year, a source without data, a refused input
  Locked,             // another program run is writing the target; nothing written
  OverwriteDeclined,  // reached the end stage without writing the target
  Written,            // every target file written
  SaveFailed          // the save failed; the target is as it was (or completes next time)
};

struct MergeResult {
  MergeEnd end = MergeEnd::Refused;
  int year = 0;  // the year of the run, 0 when it ended before reading one
  // Start disabled and the print button enabled (the run reached its end stage).
  bool reachedEndStage() const { return end != MergeEnd::Refused && end != MergeEnd::Locked; }
};

// Appends one protocol line (Windows-1252).
using ProtocolSink = std::function<void(const std::string& line)>;

// The merge run of the Start button: both sources of the selected year into the target folder.
MergeResult runMerge(ProgramRun& run, const MergeInput& input, const ProtocolSink& protocol);

// The error box text for a file that is there but could not be read (reason in Windows-1252).
std::string unreadableText(const std::string& path, const std::string& reason);

// The year the window would preselect for a folder: the last of 2005..2010 whose field file
// exists there, or -1.
int defaultYear(const std::string& folder);
