/*
 * Decides whether a Windows program keeps its files beside itself or in the user's folders. The
 * program's path is first compared with the Program Files folders, and only if it lies in none of
 * them is the writable callback asked. Everything from outside comes through the sources passed
 * in, and paths are handled as plain text.
 */
#include "windows_places.h"

#include <algorithm>
#include <cctype>

#include "file_services.h"
#include "path_rules.h"
#include "program_info.h"

namespace {

const char* const kFolderName = "schlagmerge";

bool sameLetters(char a, char b) {
  const auto fold = [](char c) {
    return c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
  };
  return fold(a) == fold(b);
}

// Whether path lies in folder, compared folder by folder and without regard to case.
bool inFolder(const std::string& path, std::string folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  // The length check also protects the next statement, which reads folder.size() characters of
  // path and the one after them.
  if (folder.empty() || path.size() <= folder.size()) return false;
  // The character after the match must be a separator: "C:\Program Files" does not contain
  // "C:\Program Files (x86)\a.exe", where a space follows.
  return std::equal(folder.begin(), folder.end(), path.begin(), sameLetters) &&
         (path[folder.size()] == '\\' || path[folder.size()] == '/');
}

std::string in(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '\\' ? folder + name : folder + '\\' + name;
}

}  // namespace

ProgramPlaces windowsProgramPlaces(const std::string& programPath, const WindowsPlaceSources& s) {
  const std::string folder = folderOf(programPath);
  const bool installed =
      std::any_of(s.programFilesFolders.begin(), s.programFilesFolders.end(),
                  [&](const std::string& f) { return inFolder(programPath, f); });
  const bool ownFolder = !installed && s.writable(folder.empty() ? "." : folder);
  // One missing user folder is enough to fall back, so the places are never split between the two
  // schemes.
  if (ownFolder || s.appData.empty() || s.localAppData.empty() || s.documents.empty())
    return placesBesideProgram(programPath);
  ProgramPlaces p;
  p.programPath = programPath;
  p.iniFile = in(in(s.appData, kFolderName), replaceExtension(fileNameOf(programPath), ".INI"));
  p.logFolder = in(in(s.localAppData, kFolderName), "Log\\");
  p.dataFolder = in(s.documents, "Schlagdaten");
  p.besideProgram = false;
  return p;
}
