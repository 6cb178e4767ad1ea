// The log of an installed program: its INI file and log go into the user's folders, which may not
// exist yet, and nothing lands beside the program.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ULogging.h"
#include "calendar.h"
#include "file_services.h"
#include "log_file.h"
#include "program_places.h"
#include "temp_folder.h"

namespace {

// Creates the parent folder before writing, because a fresh home has neither .config nor the
// program's folder in it.
void put(const std::string& path, const std::string& text) {
  createFolders(folderOf(path));
  writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// An installed program "prog" of a user whose home is home, the XDG variables unset.
ProgramPlaces installed(const std::string& home) {
  // HOME is the one variable that gets an answer; the others read as empty, so the places must
  // come from the defaults below home, .config and .local/state.
  return programPlaces(
      home + "/bin/prog",
      {[home](const std::string& n) { return n == "HOME" ? home : ""; },
       [](const std::string&) { return false; }, [](const std::string&) { return std::string(); }});
}

TEST(LogPlaces, AnInstalledProgramKeepsSettingsAndLogInTheUsersFolders) {
  struct Case {
    const char* name;
    // Without a value no INI file is put down, and its folder is missing as well, so the load has
    // to make both.
    std::optional<std::string> iniBefore;
    std::uint16_t level;
    std::string iniAfter;
  };
  const Case cases[] = {
      {"first start", std::nullopt, 3, "[Logging]\r\nLevel=3\r\nFilesize=50000\r\nCount=4\r\n"},
      {"settings kept", "[Logging]\r\nLevel=15\r\n", 15,
       "[Logging]\r\nLevel=15\r\nFilesize=50000\r\nCount=4\r\n"},
  };
  for (const Case& c : cases) {
    TempFolder home;
    createFolder(home / "bin");
    const std::string ini = home / ".config/schlagmerge/prog.INI";
    if (c.iniBefore) put(ini, *c.iniBefore);
    // The fixed clock makes the expected log line exact: 2024, 3, 7, 9, 5, 3 appears as 03/07/24
    // 09:05:03.
    ULogging log(installed(home.path()), RegionalSettings{},
                 [] { return at(2024, 3, 7, 9, 5, 3); });

    log.LoadLogSettings();
    log.LogError("x");

    EXPECT_EQ(log.LogLevel, c.level) << c.name;
    EXPECT_EQ(readText(ini), c.iniAfter) << c.name;
    EXPECT_EQ(readText(home / ".local/state/schlagmerge/Log/prog.log"),
              "Glebaro Version : " + GetVersionString() + kLogEol +
                  "03/07/24  09:05:03   ERROR  x" + kLogEol)
        << c.name;
    // The program file itself is never created, so bin must still be empty; an INI file or log
    // written beside the program would show up here.
    EXPECT_EQ(listFolder(home / "bin"), std::vector<std::string>{}) << c.name;
  }
}

TEST(LogPlaces, ASettingsFolderThatCannotBeMadeLeavesTheDefaults) {
  TempFolder home;
  // A plain file takes the name .config, so no folder can be made below it. Unlike withdrawn
  // permissions, this also stops a privileged user.
  put(home / ".config", "a file where the folder would be");
  ULogging log(installed(home.path()), RegionalSettings{});
  EXPECT_NO_THROW(log.LoadLogSettings());
  EXPECT_EQ(log.LogLevel, 3);
  EXPECT_EQ(readText(home / ".config"), "a file where the folder would be");
}

}  // namespace
