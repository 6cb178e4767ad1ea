/*
 * Checks how the path of one folder variable is taken from the text of a user-dirs.dirs file, with
 * $HOME replaced by the home folder passed in and an empty result where no usable path is found.
 */
#include "user_dirs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// As xdg-user-dirs-update writes the file.
const std::string kWritten =
    "# This file is written by xdg-user-dirs-update\n"
    "# If you want to change or add directories, just edit the line you're\n"
    "# interested in. All local changes will be retained on the next run.\n"
    "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
    "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
    "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";

TEST(UserDirs, TheDocumentsFolderAsTheShellWouldSeeIt) {
  struct Case {
    std::string text, expected;
  };
  // The last assignment wins, as in a shell, so /a followed by /b gives /b. $HOME counts only as a
  // whole name, which rules out $HOMEWORK. Relative, unquoted and unclosed values give an empty
  // result.
  const Case cases[] = {
      {kWritten, "/home/anna/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/data/Akten/\"\n", "/data/Akten"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/anna"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/anna"},
      {"  XDG_DOCUMENTS_DIR=\"$HOME/Eingerückt\"\n", "/home/anna/Eingerückt"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Meine \\\"Akten\\\" \\$x\"\n", "/home/anna/Meine \"Akten\" $x"},
      {"XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/b"},
      {"XDG_DOCUMENTS_DIR=\"/a\"\r\n", "/a"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", ""},
      {"XDG_DOCUMENTS_DIR=\"Dokumente\"\n", ""},
      {"XDG_DOCUMENTS_DIR=/ungequotet\n", ""},
      {"XDG_DOCUMENTS_DIR=\"/offen\n", ""},
      {"# XDG_DOCUMENTS_DIR=\"/auskommentiert\"\n", ""},
      {"XDG_DOCUMENTS_DIRS=\"/anderer\"\n", ""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(userDirFromText(c.text, "XDG_DOCUMENTS_DIR", "/home/anna"), c.expected) << c.text;
}

TEST(UserDirs, AHomeRelativeFolderNeedsAHome) {
  // With an empty home, $HOME/Dokumente would turn into /Dokumente, a wrong folder at the root, so
  // the result is empty. A path that is absolute by itself needs no home.
  EXPECT_EQ(userDirFromText(kWritten, "XDG_DOCUMENTS_DIR", ""), "");
  EXPECT_EQ(userDirFromText("XDG_DOCUMENTS_DIR=\"/abs\"", "XDG_DOCUMENTS_DIR", ""), "/abs");
}

}  // namespace
