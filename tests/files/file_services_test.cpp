/*
 * Checks the plain file and folder helpers against a real temporary folder: existence, size,
 * delete, rename, copy, folder creation and path splitting. Failures come either from the state on
 * disk, such as a missing source, or from a fault armed through fileseam for the nth operation of
 * one kind. After a failed delete, rename or copy the tests look at the disk again, since the old
 * state must still be there.
 */
#include "file_services.h"
#include "temp_file.h"

#include <gtest/gtest.h>

#include <string>

#include "file_error.h"
#include "file_seam.h"
#include "temp_folder.h"

namespace {
// The braces pick the iterator-range constructor, because string iterators do not convert to a
// byte.
std::vector<std::uint8_t> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

TEST(FileServices, ExistenceTellsFilesFromFolders) {
  TempFolder tmp;
  writeBytes(tmp / "file", bytesOf("abc"));
  createFolder(tmp / "dir");
  EXPECT_TRUE(fileExists(tmp / "file"));
  EXPECT_FALSE(fileExists(tmp / "dir"));
  EXPECT_FALSE(fileExists(tmp / "none"));
  EXPECT_FALSE(fileExists(""));
  EXPECT_TRUE(folderExists(tmp / "dir"));
  EXPECT_FALSE(folderExists(tmp / "file"));
  EXPECT_FALSE(folderExists(tmp / "none"));
  EXPECT_EQ(fileSize(tmp / "file"), 3u);
  // A missing file throws instead of giving 0, so it cannot pass for an empty one.
  EXPECT_THROW(fileSize(tmp / "none"), FileError);
}

TEST(FileServices, DeleteRemovesAFileAndFailsWithoutOne) {
  TempFolder tmp;
  writeBytes(tmp / "f", bytesOf("x"));
  {
    fileseam::Scoped armed({FileOp::Delete, 1});
    EXPECT_THROW(deleteFile(tmp / "f"), FileError);
    EXPECT_TRUE(fileExists(tmp / "f"));
  }
  deleteFile(tmp / "f");
  EXPECT_FALSE(fileExists(tmp / "f"));
  EXPECT_THROW(deleteFile(tmp / "f"), FileError);
}

TEST(FileServices, RenameMovesAFileAndLeavesItWhereItWasOnFailure) {
  TempFolder tmp;
  writeBytes(tmp / "a", bytesOf("content"));
  {
    fileseam::Scoped armed({FileOp::Rename, 1});
    EXPECT_THROW(renameFile(tmp / "a", tmp / "b"), FileError);
  }
  EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"a"}));
  renameFile(tmp / "a", tmp / "b");
  EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"b"}));
  EXPECT_EQ(readText(tmp / "b"), "content");
  EXPECT_THROW(renameFile(tmp / "a", tmp / "c"), FileError);
}

TEST(FileServices, CopyOverwritesTheTargetAndKeepsItOnFailure) {
  TempFolder tmp;
  writeBytes(tmp / "from", bytesOf("new content"));
  writeBytes(tmp / "to", bytesOf("old"));
  // Each round fails the first operation of another kind, and "to" must keep its old content every
  // time.
  for (const FileOp op :
       {FileOp::Copy, FileOp::Open, FileOp::Read, FileOp::Write, FileOp::Rename}) {
    fileseam::Scoped armed({op, 1});
    EXPECT_THROW(copyFile(tmp / "from", tmp / "to"), FileError) << static_cast<int>(op);
    EXPECT_EQ(readText(tmp / "to"), "old");
  }
  copyFile(tmp / "from", tmp / "to");
  EXPECT_EQ(readText(tmp / "to"), "new content");
  copyFile(tmp / "from", tmp / "fresh");
  EXPECT_EQ(readText(tmp / "fresh"), "new content");
  EXPECT_THROW(copyFile(tmp / "none", tmp / "to"), FileError);
  // The full listing also proves that the five failed copies left no temporary file behind.
  EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"fresh", "from", "to"}));
}

TEST(FileServices, CreateFoldersMakesEveryMissingLevel) {
  TempFolder tmp;
  createFolders(tmp / "a/b/c");
  EXPECT_TRUE(folderExists(tmp / "a/b/c"));
  createFolders(tmp / "a/b/c/");  // existing, trailing separator
  createFolders(tmp / "a/x/");
  EXPECT_TRUE(folderExists(tmp / "a/x"));
  createFolder(tmp / "a/y");
  // Unlike createFolders, createFolder rejects an existing folder and makes no missing parent.
  EXPECT_THROW(createFolder(tmp / "a/y"), FileError);
  EXPECT_THROW(createFolder(tmp / "q/r"), FileError);
}

TEST(FileServices, CreateFoldersFailsOnInjectedFailureAndOnAFileInTheWay) {
  TempFolder tmp;
  for (std::uint64_t n : {1, 2, 3}) {
    // A fresh top folder per round keeps three levels missing. With n = 2, "2" is made, "2/m"
    // fails, and the count of 2 shows that "2/m/o" was not tried.
    const std::string top = tmp / std::to_string(n);
    fileseam::Scoped armed({FileOp::Mkdir, n});
    EXPECT_THROW(createFolders(top + "/m/o"), FileError) << n;
    EXPECT_EQ(fileseam::counted(), n);
  }
  writeBytes(tmp / "file", bytesOf("x"));
  EXPECT_THROW(createFolders(tmp / "file"), FileError);
  EXPECT_THROW(createFolders(tmp / "file/sub"), FileError);
}

TEST(FileServices, PathParts) {
  struct Case {
    std::string path, folder, name;
  };
  // The root keeps its slash, so "/prog" gives "/" while a bare "prog" gives no folder.
  for (const Case& c : {Case{"/a/b/prog.exe", "/a/b", "prog.exe"}, Case{"prog", "", "prog"},
                        Case{"/prog", "/", "prog"}, Case{"a/", "a", ""}}) {
    EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
  }
}
}  // namespace
