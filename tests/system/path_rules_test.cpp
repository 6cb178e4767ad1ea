/*
 * Pins down how paths are split, joined and trimmed on each system. Tables hold the common cases,
 * with further ones chosen by platform, because a backslash separates on Windows but is an
 * ordinary character elsewhere.
 */
#include "path_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "file_services.h"
#include "program_info.h"

namespace {

struct Split {
  std::string path, folder, name;
};

// Paths are taken apart at the last separator; a root keeps its own separator.
TEST(PathRules, PathsSplitIntoFolderAndName) {
  // A trailing separator leaves an empty name, and a bare name an empty folder. On Windows the
  // share belongs to the root, so "\\server\share\" keeps its last separator as "C:\" does.
  const Split cases[] = {
      {"/home/anna/SCHL2009.DAT", "/home/anna", "SCHL2009.DAT"},
      {"/SCHL2009.DAT", "/", "SCHL2009.DAT"},
      {"SCHL2009.DAT", "", "SCHL2009.DAT"},
      {"Quelle1/", "Quelle1", ""},
#ifdef _WIN32
      {"C:\\Daten\\Quelle1\\SCHL2009.DAT", "C:\\Daten\\Quelle1", "SCHL2009.DAT"},
      {"C:\\SCHL2009.DAT", "C:\\", "SCHL2009.DAT"},
      {"Z:/tmp\\mixed/SCHL2009.DAT", "Z:/tmp\\mixed", "SCHL2009.DAT"},
      {"\\\\server\\share\\SCHL2009.DAT", "\\\\server\\share\\", "SCHL2009.DAT"},
      {"\\\\server\\share\\Daten\\x", "\\\\server\\share\\Daten", "x"},
#else
      {"/home/anna\\x/SCHL2009.DAT", "/home/anna\\x", "SCHL2009.DAT"},
      {"back\\slash", "", "back\\slash"},
#endif
  };
  for (const Split& c : cases) {
    EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
  }
}

TEST(PathRules, NamesJoinWithTheSystemsSeparatorUnlessOneIsThere) {
  const std::string sep(1, kPathSeparator);
  EXPECT_EQ(pathIn("Ziel", "SCHL2009.DAT"), "Ziel" + sep + "SCHL2009.DAT");
  // A separator already there is not doubled, and an empty folder adds none, which would turn the
  // name into a path from the root.
  EXPECT_EQ(pathIn("Ziel" + sep, "x"), "Ziel" + sep + "x");
  EXPECT_EQ(pathIn("", "x"), "x");
  EXPECT_EQ(pathIn("/", "x"), "/x");
#ifdef _WIN32
  EXPECT_EQ(pathIn("C:\\", "x"), "C:\\x");
  EXPECT_EQ(pathIn("C:/Daten/", "x"), "C:/Daten/x");
  // The dot in the folder name Prog.d must not be taken for the start of an extension.
  EXPECT_EQ(replaceExtension("C:\\Prog.d\\schlagmerge-cli.exe", ".INI"),
            "C:\\Prog.d\\schlagmerge-cli.INI");
  EXPECT_EQ(replaceExtension("C:\\Prog.d\\run", ".INI"), "C:\\Prog.d\\run.INI");
#endif
}

TEST(PathRules, RootsAndTrailingSeparators) {
  struct Case {
    std::string path;
    // Length of the leading part that trimming must keep: "/" stays whole, while "/home//" loses
    // both separators at its end. "\\server\share\" counts 15 characters, and "C:Daten" has a root
    // of 2 since no separator follows the drive.
    std::size_t root;
    std::string trimmed;
  };
  const Case cases[] = {
      {"/", 1, "/"},
      {"/home//", 1, "/home"},
      {"Quelle1", 0, "Quelle1"},
#ifdef _WIN32
      {"C:\\", 3, "C:\\"},
      {"c:/Daten\\\\", 3, "c:/Daten"},
      {"C:Daten", 2, "C:Daten"},
      {"\\\\server\\share\\Ziel\\", 15, "\\\\server\\share\\Ziel"},
      {"\\Daten\\", 1, "\\Daten"},
#else
      {"C:\\", 0, "C:\\"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rootLength(c.path), c.root) << c.path;
    EXPECT_EQ(withoutTrailingSeparators(c.path), c.trimmed) << c.path;
  }
}

}  // namespace
