#pragma once

// How a check ends, told in the lines that close its output on stdout (the last one says how it
// ended): every text of them is built here.
#include <string>
#include <vector>

#include "TOSchlaege.h"
#include "harvest_year.h"

struct CheckEnding {
  std::vector<Text> lines;
  int status;  // the exit status
};

// After LoadYear of folder's year; read: it read the field file.
CheckEnding checkEnding(const LoadOutcome& load, bool read, const std::string& folder,
                        HarvestYear year);
// A failure that no step handled ended the check; no save was under way.
Text checkFailedLine(const Text& reason);
