// Where the running program keeps its things, by the rule of the system it runs on.
#include "file_services.h"
#include "program_info.h"
#include "program_places.h"
#include "user_folders.h"
#include "windows_places.h"

PlaceSources systemPlaceSources() {
  return {[](const std::string& name) {
            return name == "HOME" ? homeFolder() : environmentValue(name);
          },
          folderWritable, readTextOrNothing};
}

namespace {
// Folders that come back empty are left out of the Program Files list. The three user folders are
// passed on even when empty, because windowsProgramPlaces answers that by keeping everything
// beside the program.
WindowsPlaceSources windowsPlaceSources() {
  WindowsPlaceSources sources;
  for (const KnownFolder id : {KnownFolder::ProgramFiles, KnownFolder::ProgramFilesX86}) {
    const std::string folder = knownFolder(id);
    if (!folder.empty()) sources.programFilesFolders.push_back(folder);
  }
  sources.appData = knownFolder(KnownFolder::RoamingAppData);
  sources.localAppData = knownFolder(KnownFolder::LocalAppData);
  sources.documents = knownFolder(KnownFolder::Documents);
  sources.writable = folderWritable;
  return sources;
}
}  // namespace

ProgramPlaces runningProgramPlaces() {
  // A plain if, so both branches must compile on every system, including windowsPlaceSources and
  // the Windows rule.
  if (kWindowsSystem) return windowsProgramPlaces(runningProgramPath(), windowsPlaceSources());
  return programPlaces(runningProgramPath(), systemPlaceSources());
}
