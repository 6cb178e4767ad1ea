// Windows paths are taken apart by the Windows rules only, so this runs in the Windows build.
#ifdef _WIN32
#include "windows_places.h"

#include <gtest/gtest.h>

namespace {

// The values are filled in by position, so their order must match the fields of
// WindowsPlaceSources. The answer on writing is the same for every folder and is captured by
// value, as the function outlives this call.
WindowsPlaceSources sources(bool writable) {
  return {{"C:\\Program Files", "C:\\Program Files (x86)"},
          "C:\\Users\\anna\\AppData\\Roaming",
          "C:\\Users\\anna\\AppData\\Local",
          "C:\\Users\\anna\\Documents",
          [writable](const std::string&) { return writable; }};
}

TEST(WindowsPlaces, InstalledUnderProgramFilesKeepsThingsWithTheUserEvenWhereItMayWrite) {
  for (const char* exe : {"C:\\Program Files\\schlagmerge\\schlagmerge.exe",
                          "c:\\program files (x86)\\schlagmerge\\schlagmerge.exe"}) {
    // The second path is in lower case, so the folders must match without regard to case. Since
    // writing is allowed here, only the location can lead to the user's folders.
    const ProgramPlaces p = windowsProgramPlaces(exe, sources(true));
    EXPECT_FALSE(p.besideProgram) << exe;
    EXPECT_EQ(p.iniFile, "C:\\Users\\anna\\AppData\\Roaming\\schlagmerge\\schlagmerge.INI");
    EXPECT_EQ(p.logFolder, "C:\\Users\\anna\\AppData\\Local\\schlagmerge\\Log\\");
    EXPECT_EQ(p.dataFolder, "C:\\Users\\anna\\Documents\\Schlagdaten");
  }
}

TEST(WindowsPlaces, AFolderOfItsOwnKeepsEverythingBesideTheProgram) {
  // "Program Files Backup" is not Program Files: compared folder by folder.
  for (const char* exe :
       {"E:\\schlagmerge\\schlagmerge.exe", "C:\\Program Files Backup\\schlagmerge.exe"}) {
    const ProgramPlaces p = windowsProgramPlaces(exe, sources(true));
    EXPECT_TRUE(p.besideProgram) << exe;
    // Cuts after the last backslash, so E:\schlagmerge\schlagmerge.exe gives E:\schlagmerge\Log\.
    EXPECT_EQ(p.logFolder, std::string(exe).substr(0, std::string(exe).rfind('\\') + 1) + "Log\\");
  }
  // The same program as above, but without the right to write beside itself.
  EXPECT_FALSE(
      windowsProgramPlaces("E:\\schlagmerge\\schlagmerge.exe", sources(false)).besideProgram);
}

}  // namespace
#endif
