#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "text.h"

// The drive a path lies on: the root (a drive letter's "C:\", a mount point elsewhere) that is
// the longest leading part of it, compared folder by folder. "" for a path that is not
// absolute or lies on none of the roots.
std::string driveOf(const std::string& path, const std::vector<std::string>& roots);

// The path with "." and ".." resolved, separators single and the system's own, no separator at
// its end but a root's. "" for a path that is not absolute.
std::string cleanAbsolutePath(const std::string& path);

// One line of the folder list.
struct FolderRow {
  std::string name;
  std::string path;
  int level = 0;      // indentation: 0 for the root
  bool open = false;  // the current folder or one above it; otherwise a subfolder
};

// What the folder dialog shows and does, whichever toolkit shows it: a drive box above a list of
// the current folder, the folders above it and its subfolders; Ok takes the highlighted folder;
// "Neu" makes a subfolder, and Abbruch takes back the folders the dialog made.
class FolderBrowser {
 public:
  // roots: the drives offered (see driveRoots()); startFolder: the folder shown first, and
  // still shown when SetStartDir is given a path on no drive offered.
  FolderBrowser(std::vector<std::string> roots, const std::string& startFolder);

  // Points the list at the folder and remembers it as the selected folder. A folder that does
  // not exist shows the nearest folder above it that does, and the selected folder stays; so it
  // does when the path lies on no drive offered (the start folder is shown then).
  void SetStartDir(const std::string& path);
  const std::string& selectedDir() const { return selectedDir_; }

  const std::vector<std::string>& drives() const { return roots_; }
  std::string drive() const { return driveOf(folder_, roots_); }
  // Shows the drive's current folder, unless the list already shows that drive. false for a
  // drive that is not offered or cannot be shown.
  bool setDrive(const std::string& root);

  const std::string& folder() const { return folder_; }
  // false, and nothing changes, when path is not an existing folder given absolutely.
  bool openFolder(const std::string& path);
  const std::vector<FolderRow>& rows() const { return rows_; }
  // The row of the current folder.
  std::size_t currentRow() const { return currentRow_; }
  // Reads the subfolders again; the current folder stays.
  void reread();

  // Ok: the highlighted row's folder (the current folder when none is) becomes the selected one.
  void ok(std::optional<std::size_t> highlightedRow);

  // "Neu": makes the subfolder of the current folder. Returns the row of the new folder, or the
  // text of an error box telling why it could not be made; an empty name makes nothing and
  // tells nothing.
  struct Made {
    std::optional<std::size_t> row;
    Text failure;
  };
  Made makeFolder(const std::string& name);
  // Abbruch: removes the folders made by this dialog that are still empty.
  void cancel();

 private:
  std::vector<std::string> roots_;
  std::string folder_;
  std::vector<FolderRow> rows_;
  std::size_t currentRow_ = 0;
  std::string selectedDir_;
  std::map<std::string, std::string> lastFolderOfDrive_;
  std::vector<std::string> made_;
};

// The text of the error box for a folder "Neu" could not make.
Text folderNotMadeText(const std::string& path, const Text& reason);
