#include "folder_names.h"

#include <algorithm>

#include "conventions.h"
#include "file_services.h"
#include "text.h"

namespace {

// The one place the clash is worded: "a und b", "a, b und c".
Text nameClashText(const std::vector<std::string>& names) {
  Text list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? Text(" und ") : Text(", ");
    list += pathText(names[i]);
  }
  return "Die Dateinamen " + list + " unterscheiden sich nur in Groß- und Kleinschreibung";
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

NameClash::NameClash(std::vector<std::string> names)
    : FileError(nameClashText(sorted(names))), names_(sorted(std::move(names))) {}

FolderNames::FolderNames(const std::vector<std::string>& names) {
  byFolded_.reserve(names.size());
  for (const std::string& name : names) byFolded_[foldedName(name)].push_back(name);
}

FolderNames FolderNames::list(const std::string& folder) {
  // Where the system finds SCHL2009.DAT under any case of its name, the name asked is the one
  // shown.
  if (kNamesIgnoreCase) return FolderNames();
  return FolderNames(listFolderNames(folder));
}

FolderNames FolderNames::listIfPossible(const std::string& folder) {
  try {
    return list(folder);
  } catch (const FileError&) {
    return FolderNames();
  }
}

std::string FolderNames::find(const std::string& name) const {
  const auto it = byFolded_.find(foldedName(name));
  if (it == byFolded_.end()) return name;
  if (it->second.size() > 1) throw NameClash(it->second);
  return it->second.front();
}
