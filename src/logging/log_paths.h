#pragma once

#include <optional>
#include <string>

#include "program_places.h"

// The names of a program's log files: each takes the program's file name, with the writer's
// extension in place of its own, in the program's log folder.
class LogPaths {
 public:
  explicit LogPaths(const ProgramPlaces& places);

  // Ends with the separator.
  const std::string& folder() const { return folder_; }
  // The file lines are appended to, e.g. "Log/prog.log" for ".log".
  std::string current(const std::string& extension) const;
  // Rotated generation i; 1 is the newest, e.g. "Log/prog_1.log".
  std::string generation(int i, const std::string& extension) const;
  // The i whose generation the file name in the log folder is (as generation() spells it; on
  // Windows in any case), or nothing.
  std::optional<int> generationNumber(const std::string& fileName,
                                      const std::string& extension) const;

 private:
  std::string folder_;
  std::string programName_;
};
