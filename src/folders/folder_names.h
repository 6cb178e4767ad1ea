#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "file_error.h"
#include "path_rules.h"

// The names of one folder, as one listing found them, for finding a data file whatever the case
// of its name: a folder copied from a Windows machine or a USB stick often holds schl2009.dat
// where the suite wrote SCHL2009.DAT. Only the letters a to z count the same in either case.
// Where the file system itself tells no case apart (Windows), the folder is not listed and every
// name is taken as asked, as the system would find it anyway.
class FolderNames {
 public:
  // Every name as asked.
  FolderNames() = default;
  // From names already listed (in any order).
  explicit FolderNames(const std::vector<std::string>& names);
  // One listing of the folder; throws FileError.
  static FolderNames list(const std::string& folder);
  // One listing of the folder; a folder that cannot be listed (not there, or one we may enter but
  // not look into) has its names as asked.
  static FolderNames listIfPossible(const std::string& folder);

  // The folder's one name that differs from name at most in case, or name itself when there is
  // none (a file yet to be made gets the name asked). Throws NameClash when more names differ
  // from it only in case: which of them is meant is anybody's guess.
  std::string find(const std::string& name) const;

 private:
  std::unordered_map<std::string, std::vector<std::string>> byFolded_;
};

// Two or more names of one folder that differ only in case where one file is meant.
class NameClash : public FileError {
 public:
  explicit NameClash(std::vector<std::string> names);
  // Sorted.
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};
