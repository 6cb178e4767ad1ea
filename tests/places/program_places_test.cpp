/*
 * Checks where the INI file, the log folder and the data folder go for a given program path. The
 * rule asks about the system through the three functions of PlaceSources, which FakeSystem answers
 * from tables, so those tests need no real folders. In a writable folder everything lies beside
 * the program. Otherwise, and for system folders such as /usr/bin, the places come from the XDG
 * variables, user-dirs.dirs and HOME. The last two tests ask the real system instead.
 */
#include "program_places.h"
#include "user_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "file_services.h"
#include "path_rules.h"
#include "program_info.h"
#include "temp_folder.h"

namespace {

using Texts = std::map<std::string, std::string>;

// Answers the rule's questions from tables and notes which folders it asked about.
struct FakeSystem {
  Texts environment;
  bool writable = false;
  Texts files;
  // In the order of the questions, so that a test can also show that a question was not asked at
  // all.
  std::vector<std::string> asked;

  // The functions hold a pointer to this object, so it must outlive them and must not be moved
  // meanwhile. An unset variable and a missing file are both answered with an empty text.
  PlaceSources sources() {
    return {[this](const std::string& name) {
              const auto it = environment.find(name);
              return it == environment.end() ? std::string() : it->second;
            },
            [this](const std::string& folder) {
              asked.push_back(folder);
              return writable;
            },
            [this](const std::string& path) {
              const auto it = files.find(path);
              return it == files.end() ? std::string() : it->second;
            }};
  }
};

// One program path, the system around it and the places expected. The one value of writable is the
// answer for whatever folder is asked about.
struct PlacesCase {
  const char* name;
  std::string program;
  bool writable;
  Texts environment;
  Texts files;
  std::string ini, log, data;
  bool beside;
};

const Texts kAnna = {{"HOME", "/home/anna"}};
// The slash at the end of XDG_STATE_HOME is there on purpose: the log folder must come out as
// /srv/state/schlagmerge/Log/ without a doubled slash.
const Texts kAnnaWithXdg = {{"HOME", "/home/anna"},
                            {"XDG_CONFIG_HOME", "/srv/cfg"},
                            {"XDG_STATE_HOME", "/srv/state/"},
                            {"XDG_DOCUMENTS_DIR", "/srv/Dokumente"}};
// $HOME inside the file stands for the home folder, so with kAnna the documents folder is
// /home/anna/Dokumente.
const Texts kUserDirs = {
    {"/home/anna/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"}};

TEST(ProgramPlaces, FollowTheFolderAndTheEnvironment) {
  // The INI file takes the name of the program, but the folder around it is "schlagmerge" for both
  // programs: /opt/sm/schlagmerge-cli gets /home/anna/.config/schlagmerge/schlagmerge-cli.INI. The
  // documents folder is sought in XDG_DOCUMENTS_DIR, then in user-dirs.dirs, and is the home
  // folder itself if neither names one. user-dirs.dirs is looked up below XDG_CONFIG_HOME where
  // that is set, so the other copy in /home/anna/.config does not count.
  const PlacesCase cases[] = {
      {"own folder, XDG ignored",
       "/home/anna/build/src/cli/schlagmerge-cli",
       true,
       kAnnaWithXdg,
       {},
       "/home/anna/build/src/cli/schlagmerge-cli.INI",
       "/home/anna/build/src/cli/Log/",
       "/home/anna/build/src/cli",
       true},
      {"USB stick",
       "/media/anna/STICK/schlagmerge",
       true,
       kAnna,
       {},
       "/media/anna/STICK/schlagmerge.INI",
       "/media/anna/STICK/Log/",
       "/media/anna/STICK",
       true},
      {"not writable, XDG unset",
       "/opt/sm/schlagmerge-cli",
       false,
       kAnna,
       {},
       "/home/anna/.config/schlagmerge/schlagmerge-cli.INI",
       "/home/anna/.local/state/schlagmerge/Log/",
       "/home/anna/Schlagdaten",
       false},
      {"not writable, XDG set",
       "/opt/sm/schlagmerge",
       false,
       kAnnaWithXdg,
       {},
       "/srv/cfg/schlagmerge/schlagmerge.INI",
       "/srv/state/schlagmerge/Log/",
       "/srv/Dokumente/Schlagdaten",
       false},
      {"system folder, even when root may write",
       "/usr/bin/schlagmerge",
       true,
       {{"HOME", "/root"}},
       {},
       "/root/.config/schlagmerge/schlagmerge.INI",
       "/root/.local/state/schlagmerge/Log/",
       "/root/Schlagdaten",
       false},
      {"relative XDG values are ignored",
       "/usr/bin/schlagmerge",
       false,
       {{"HOME", "/home/anna/"},
        {"XDG_CONFIG_HOME", "cfg"},
        {"XDG_STATE_HOME", "./state"},
        {"XDG_DOCUMENTS_DIR", "Dokumente"}},
       {},
       "/home/anna/.config/schlagmerge/schlagmerge.INI",
       "/home/anna/.local/state/schlagmerge/Log/",
       "/home/anna/Schlagdaten",
       false},
      {"documents folder from user-dirs.dirs", "/usr/bin/schlagmerge", false, kAnna, kUserDirs,
       "/home/anna/.config/schlagmerge/schlagmerge.INI", "/home/anna/.local/state/schlagmerge/Log/",
       "/home/anna/Dokumente/Schlagdaten", false},
      {"user-dirs.dirs in XDG_CONFIG_HOME",
       "/usr/bin/schlagmerge",
       false,
       {{"HOME", "/home/anna"}, {"XDG_CONFIG_HOME", "/srv/cfg"}},
       {{"/srv/cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/Akten\"\n"},
        {"/home/anna/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"}},
       "/srv/cfg/schlagmerge/schlagmerge.INI",
       "/home/anna/.local/state/schlagmerge/Log/",
       "/srv/Akten/Schlagdaten",
       false},
      {"the variable before user-dirs.dirs",
       "/usr/bin/schlagmerge",
       false,
       {{"HOME", "/home/anna"}, {"XDG_DOCUMENTS_DIR", "/srv/Dokumente/"}},
       kUserDirs,
       "/home/anna/.config/schlagmerge/schlagmerge.INI",
       "/home/anna/.local/state/schlagmerge/Log/",
       "/srv/Dokumente/Schlagdaten",
       false},
      {"home is the root",
       "/usr/bin/schlagmerge",
       false,
       {{"HOME", "/"}},
       {},
       "/.config/schlagmerge/schlagmerge.INI",
       "/.local/state/schlagmerge/Log/",
       "/Schlagdaten",
       false},
  };
  for (const PlacesCase& c : cases) {
    // Filled by position, so the order must match the fields of FakeSystem. Each case starts with
    // an empty list of questions.
    FakeSystem system{c.environment, c.writable, c.files, {}};
    const ProgramPlaces p = programPlaces(c.program, system.sources());
    EXPECT_EQ(p.programPath, c.program) << c.name;
    EXPECT_EQ(p.iniFile, c.ini) << c.name;
    EXPECT_EQ(p.logFolder, c.log) << c.name;
    EXPECT_EQ(p.dataFolder, c.data) << c.name;
    EXPECT_EQ(p.besideProgram, c.beside) << c.name;
  }
}

// The folder of /schlagmerge is "/" and that of a bare name is ".", so an empty path is not asked
// about. For /usr/local/bin the list stays empty: a system folder is settled by its path alone,
// whatever the answer would have been.
TEST(ProgramPlaces, TheWritableQuestionIsAskedOfTheProgramsFolderOnce) {
  struct Case {
    std::string program;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"/home/anna/bin/schlagmerge", {"/home/anna/bin"}},
      {"/schlagmerge", {"/"}},
      {"schlagmerge", {"."}},
      {"/usr/local/bin/schlagmerge", {}},
  };
  for (const Case& c : cases) {
    FakeSystem system{kAnna, true, {}, {}};
    // Called for its questions only; the places it returns are checked in the test above.
    programPlaces(c.program, system.sources());
    EXPECT_EQ(system.asked, c.asked) << c.program;
  }
}

TEST(ProgramPlaces, BesideTheProgramEvenForABareName) {
  struct Case {
    std::string program, ini, log, data;
  };
  // Here the path alone decides, with no question to the system. The ending .exe gives way to
  // .INI, while a name without an ending just gets it added. A bare name has no folder, so its
  // data folder is empty and its log folder relative; for /prog the folder is "/" and must not
  // shrink to nothing.
  const Case cases[] = {
      {"/opt/g/prog", "/opt/g/prog.INI", "/opt/g/Log/", "/opt/g"},
      {"prog.exe", "prog.INI", std::string("Log") + kPathSeparator, ""},
      {"/prog", "/prog.INI", "/Log/", "/"},
  };
  for (const Case& c : cases) {
    const ProgramPlaces p = placesBesideProgram(c.program);
    EXPECT_EQ(p.iniFile, c.ini) << c.program;
    EXPECT_EQ(p.logFolder, c.log) << c.program;
    EXPECT_EQ(p.dataFolder, c.data) << c.program;
    EXPECT_TRUE(p.besideProgram) << c.program;
  }
}

// A folder that does not exist is not writable, even where it could be created: "missing" would
// lie in the temporary folder, in which this test has just made another one.
TEST(ProgramPlaces, TheKernelIsAskedWhetherAFolderIsWritable) {
  TempFolder tmp;
  createFolder(tmp / "folder");
  EXPECT_TRUE(folderWritable(tmp / "folder"));
  EXPECT_FALSE(folderWritable(tmp / "missing"));
  EXPECT_FALSE(folderWritable(tmp / "missing/below"));
}

// This test program lies in its build folder, which is its own.
TEST(ProgramPlaces, TheRunningTestProgramKeepsEverythingBesideItself) {
  const ProgramPlaces p = runningProgramPlaces();
  EXPECT_EQ(p.programPath, runningProgramPath());
  EXPECT_TRUE(p.besideProgram);
  // folderOf gives the folder without a separator at its end, so one is added before the names are
  // appended.
  const std::string folder = folderOf(runningProgramPath()) + kPathSeparator;
  // The INI file is named after the running program, so this holds only while the test program is
  // called places_tests.
  EXPECT_EQ(p.iniFile, folder + "places_tests.INI");
  EXPECT_EQ(p.logFolder, folder + "Log" + kPathSeparator);
}

}  // namespace
