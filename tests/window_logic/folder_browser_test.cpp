/*
 * Tests the path rules and the folder list behind a folder dialog, mostly against folders made in
 * a temporary place. The fixture opens a browser on a start folder with three subfolders and a
 * file; tests then open folders, change drive, make folders, confirm or cancel. The shown folder
 * and the selected one are checked apart: browsing moves the first, while the second is set by
 * confirming or by a usable start folder. Folders made behind the browser's back need a reread
 * before the rows are compared.
 */
#include "folder_browser.h"

#include <gtest/gtest.h>

#include "file_seam.h"
#include "file_services.h"
#include "listing_rules.h"
#include "path_rules.h"
#include "temp_folder.h"

namespace {

// Keeps the order of the rows, so tests can compare by position as well as by content.
std::vector<std::string> names(const FolderBrowser& b) {
  std::vector<std::string> out;
  for (const FolderRow& row : b.rows()) out.push_back(row.name);
  return out;
}

// Searches from the root down, so a folder above the current one with the same name would win. An
// empty result passed to ok() means no highlight, which takes the current folder instead.
std::optional<std::size_t> rowNamed(const FolderBrowser& b, const std::string& name) {
  for (std::size_t i = 0; i < b.rows().size(); ++i)
    if (b.rows()[i].name == name) return i;
  return std::nullopt;
}

#ifdef _WIN32
// Ends in a separator, as the other platform's root does, so tests can append a relative path
// directly.
const std::string kRoot = "C:\\";
#else
const std::string kRoot = "/";
#endif

TEST(FolderPaths, DriveIsTheLongestRootContainingThePathFolderByFolder) {
#ifdef _WIN32
  const std::vector<std::string> roots = {"C:\\", "D:\\"};
  // Case and the kind of slash do not matter, and the answer is the root as the list spells it.
  // "C:Daten" names a drive but no root, so it counts as relative and gets no drive.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\", "C:\\"}, {"c:\\Daten\\x", "C:\\"}, {"D:/Ziel", "D:\\"}, {"E:\\Daten", ""},
      {"Daten", ""},    {"C:Daten", ""}};
#else
  const std::vector<std::string> roots = {"/", "/home", "/media/usb"};
  // "/homeoffice" begins with the characters of "/home" but is another folder, so it falls back to
  // "/". "/media/usb/../x" is resolved to "/media/x" before the roots are compared.
  const std::pair<std::string, std::string> cases[] = {{"/", "/"},
                                                       {"/home/anna", "/home"},
                                                       {"/homeoffice", "/"},
                                                       {"/media/usb", "/media/usb"},
                                                       {"/media/usb/../x", "/"},
                                                       {"Daten", ""},
                                                       {"", ""}};
#endif
  for (const auto& [path, drive] : cases) EXPECT_EQ(driveOf(path, roots), drive) << path;
}

TEST(FolderPaths, CleaningResolvesDotsAndDoubleSeparators) {
  const std::string s(1, kPathSeparator);
  // The empty part, ".", the pair "c/.." and the trailing separator drop out, which leaves a, b
  // and d joined by the platform's separator.
  EXPECT_EQ(cleanAbsolutePath(kRoot + "a//b/./c/../d/"), kRoot + "a" + s + "b" + s + "d");
  // There is nothing above the root, so ".." stays there.
  EXPECT_EQ(cleanAbsolutePath(kRoot + ".."), kRoot);
  EXPECT_EQ(cleanAbsolutePath("relativ/a"), "");
}

class FolderBrowserTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so a file fault set in one test cannot last into the next.
  void TearDown() override { fileseam::disarm(); }

  // The start folder with the subfolders "b", "A", "c" and a file, made before the browser.
  static std::string makeStart(const TempFolder& tmp) {
    // Cleaned first, because the tests compare this path as text with the paths the browser gives
    // back.
    const std::string start = cleanAbsolutePath(tmp / "start");
    // Made out of order, so the sorted rows A, b, c differ from the order of creation.
    for (const char* name : {"b", "A", "c"}) createFolders(pathIn(start, name));
    writeBytes(pathIn(start, "datei.txt"), {1});
    return start;
  }

  // Declaration order matters: start is made inside tmp, and the browser needs the finished start
  // folder when it is constructed.
  TempFolder tmp;
  std::string start = makeStart(tmp);
  FolderBrowser browser{{kRoot}, start};
};

TEST_F(FolderBrowserTest, RowsAreTheRootTheFoldersDownToTheCurrentAndItsSubfoldersSorted) {
  const std::vector<std::string> shown = names(browser);
  EXPECT_EQ(shown.front(), kRoot);
  // The root and the four rows compared next; without this stop, end() - 4 could point before the
  // first row.
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(shown.end() - 4, shown.end()),
            (std::vector<std::string>{"start", "A", "b", "c"}));
  const FolderRow& current = browser.rows()[browser.currentRow()];
  EXPECT_EQ(current.path, start);
  EXPECT_TRUE(current.open);
  EXPECT_EQ(browser.rows().back().level, current.level + 1);
  EXPECT_EQ(browser.rows().back().path, pathIn(start, "c"));
  // Each folder above is one level further in.
  for (std::size_t i = 0; i <= browser.currentRow(); ++i)
    EXPECT_EQ(browser.rows()[i].level, int(i));
}

TEST_F(FolderBrowserTest, OpeningAnEntryMakesItCurrentAndAMissingFolderChangesNothing) {
  ASSERT_TRUE(browser.openFolder(pathIn(start, "b")));
  EXPECT_EQ(browser.folder(), pathIn(start, "b"));
  // "b" has no subfolders, so its own row is the last one.
  EXPECT_EQ(names(browser).back(), "b");
  EXPECT_FALSE(browser.openFolder(pathIn(start, "fehlt")));
  EXPECT_FALSE(browser.openFolder(pathIn(start, "datei.txt")));
  EXPECT_FALSE(browser.openFolder("relativ"));
  EXPECT_EQ(browser.folder(), pathIn(start, "b"));
}

TEST_F(FolderBrowserTest, OkTakesTheHighlightedFolderOrElseTheCurrentOne) {
  browser.SetStartDir(start);
  EXPECT_EQ(browser.selectedDir(), start);
  browser.ok(rowNamed(browser, "b"));
  EXPECT_EQ(browser.selectedDir(), pathIn(start, "b"));
  // Row 0 is the root. Confirming it sets the selection but does not move the browser, as the call
  // without a highlight shows by still giving start.
  browser.ok(0);
  EXPECT_EQ(browser.selectedDir(), kRoot);
  browser.ok(std::nullopt);
  EXPECT_EQ(browser.selectedDir(), start);
}

TEST_F(FolderBrowserTest, AnUnusableStartFolderIsIgnoredSilently) {
  FolderBrowser fresh({kRoot}, start);
  for (const std::string& path : {std::string(), std::string("relativ"), pathIn(start, "fehlt")}) {
    fresh.SetStartDir(path);
    EXPECT_EQ(fresh.selectedDir(), "") << path;
    EXPECT_EQ(fresh.folder(), start);
  }
}

// A target folder that a merge has yet to make is shown where it will be made.
TEST_F(FolderBrowserTest, AFolderNotMadeYetOpensAtTheNearestFolderAboveIt) {
  const std::string missing = pathIn(start, "fehlt");
  // The last path reads start/c/../fehlt: it resolves to start/fehlt, so the nearest folder is
  // start and not c.
  for (const std::string& path :
       {missing, pathIn(missing, "tiefer"), pathIn(pathIn(start, "datei.txt"), "x"),
        pathIn(pathIn(start, "c"), "..") + kPathSeparator + "fehlt"}) {
    // Opened on "b", so that ending at start proves a move.
    FolderBrowser fresh({kRoot}, pathIn(start, "b"));
    fresh.SetStartDir(path);
    EXPECT_EQ(fresh.folder(), start) << path;
    EXPECT_EQ(fresh.selectedDir(), "") << path;
  }
}

TEST_F(FolderBrowserTest, OurOwnFoldersAndHiddenOnesAreNotListed) {
  for (const char* name : {".schlagmerge-verlauf", ".SCHLAGMERGE-x", ".versteckt"})
    createFolders(pathIn(start, name));
  // The browser was built before these folders existed.
  browser.reread();
  std::vector<std::string> subfolders;
  for (const FolderRow& row : browser.rows())
    if (!row.open) subfolders.push_back(row.name);
  // Where a leading "." does not hide a name (Windows), only the system's mark hides it.
  std::vector<std::string> expected{"A", "b", "c"};
  // Sorts before "A", hence the insertion at the front. The two folders with our own prefix are
  // expected nowhere, whatever the case of their letters.
  if (!kDotNamesHidden && !hiddenFromUser(start, ".versteckt"))
    expected.insert(expected.begin(), ".versteckt");
  EXPECT_EQ(subfolders, expected);
}

TEST_F(FolderBrowserTest, EachDriveKeepsTheFolderLastShownOnIt) {
  // This second drive lies inside the first, and nothing has been shown on it yet, so switching to
  // it opens its root.
  const std::string other = cleanAbsolutePath(tmp / "start/c");
  FolderBrowser b({kRoot, other}, pathIn(start, "b"));
  EXPECT_EQ(b.drive(), kRoot);
  ASSERT_TRUE(b.setDrive(other));
  EXPECT_EQ(b.folder(), other);
  ASSERT_TRUE(b.setDrive(kRoot));
  EXPECT_EQ(b.folder(), pathIn(start, "b"));
  EXPECT_FALSE(b.setDrive(tmp / "kein Laufwerk"));
}

TEST_F(FolderBrowserTest, NeuMakesTheFolderAndHighlightsIt) {
  const FolderBrowser::Made made = browser.makeFolder("Neu 1");
  ASSERT_TRUE(made.row);
  EXPECT_TRUE(made.failure.empty());
  EXPECT_TRUE(folderExists(pathIn(start, "Neu 1")));
  EXPECT_EQ(browser.rows()[*made.row].path, pathIn(start, "Neu 1"));
  EXPECT_EQ(browser.folder(), start);
  browser.ok(made.row);
  EXPECT_EQ(browser.selectedDir(), pathIn(start, "Neu 1"));
}

TEST_F(FolderBrowserTest, NeuTellsWhyAFolderCouldNotBeMade) {
  const std::vector<std::string> before = listFolder(start);
  {
    // Only the first folder creation fails; the block ends the fault before the names below are
    // tried.
    fileseam::Scoped fault({.kind = FileOp::Mkdir, .nth = 1});
    const FolderBrowser::Made made = browser.makeFolder("Neu");
    EXPECT_FALSE(made.row);
    EXPECT_EQ(
        toUtf8(made.failure)
            .rfind("Der Ordner " + pathIn(start, "Neu") + " konnte nicht angelegt werden.\n\r", 0),
        0u)
        << toUtf8(made.failure);
  }
  // An existing folder, a path instead of a name, the parent folder and an existing file are each
  // refused with a message; an empty name does nothing and tells nothing.
  for (const std::string name : {"b", "x/y", "..", "datei.txt"})
    EXPECT_FALSE(browser.makeFolder(name).failure.empty()) << name;
  const FolderBrowser::Made empty = browser.makeFolder("");
  EXPECT_FALSE(empty.row);
  EXPECT_TRUE(empty.failure.empty());
  EXPECT_EQ(listFolder(start), before);
}

TEST_F(FolderBrowserTest, AbbruchRemovesTheFoldersItMadeUnlessTheyAreNoLongerEmpty) {
  ASSERT_TRUE(browser.makeFolder("leer").row);
  ASSERT_TRUE(browser.makeFolder("befuellt").row);
  // One file, even an empty one, is enough to keep the folder when the dialog is cancelled.
  writeBytes(pathIn(pathIn(start, "befuellt"), "SCHL2009.DAT"), {});
  browser.cancel();
  EXPECT_FALSE(folderExists(pathIn(start, "leer")));
  EXPECT_TRUE(folderExists(pathIn(start, "befuellt")));
  EXPECT_TRUE(folderExists(pathIn(start, "b")));  // not made here: never touched
}

}  // namespace
