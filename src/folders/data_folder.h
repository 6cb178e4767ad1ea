#pragma once

#include <string>

#include "path_rules.h"

// A data folder as the user named it. Every data file of it is the folder's text, one separator
// (none added where the text ends in one) and the file's name: that is how the log and the boxes
// spell a data file. The folder itself, for its lock and its transaction, is that text without
// the separators at its end.
class DataFolder {
 public:
  DataFolder() = default;
  explicit DataFolder(const std::string& text)
      : dataPath_(endsWithSeparator(text) ? text : text + kPathSeparator) {}

  // The folder's text ending in its separator.
  const std::string& dataPath() const { return dataPath_; }
  // A file of the folder.
  std::string file(const std::string& name) const { return dataPath_ + name; }
  // The folder itself.
  std::string path() const {
    return dataPath_.empty() ? std::string(".") : withoutTrailingSeparators(dataPath_);
  }
  bool operator==(const DataFolder&) const = default;

 private:
  std::string dataPath_;
};
