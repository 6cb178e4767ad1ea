// A data folder in company: the folder's lock between readers and writers, and files that
// another program holds or protects, which a save must find before it changes anything.
#include <gtest/gtest.h>

#include <chrono>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cp1252.h"
#include "file_error.h"
#include "folder_lock.h"
#include "folder_transaction.h"
#include "system_calls.h"
#include "temp_folder.h"
#ifdef _WIN32
#include "windows_support.h"
#endif

namespace {
using namespace std::chrono_literals;
using Kind = FolderLock::Kind;
using Bytes = std::vector<std::uint8_t>;

TEST(FolderLockTest, ReadersShareTheFolderAndExcludeWriters) {
  TempFolder tmp;
  {
    FolderLock reader1(tmp.path(), Kind::Shared, 100ms);
    FolderLock reader2(tmp.path(), Kind::Shared, 100ms);
    EXPECT_TRUE(reader1.held() && reader2.held());
    // A writer waits for readers, then gives up with the folder's text.
    try {
      FolderLock writer(tmp.path(), Kind::Exclusive, 100ms);
      ADD_FAILURE() << "a writer got the folder while readers held it";
    } catch (const FolderLocked& e) {
      EXPECT_EQ(toUtf8(e.text()), "Der Ordner " + tmp.path() +
                                      " wird gerade von einem anderen Programmlauf beschrieben.");
    }
  }
  {
    FolderLock writer(tmp.path(), Kind::Exclusive, 100ms);
    EXPECT_THROW(FolderLock(tmp.path(), Kind::Shared, 100ms), FolderLocked);
    EXPECT_THROW(FolderLock(tmp.path(), Kind::Exclusive, 0ms), FolderLocked);
  }
  // The last one out takes the lock file with it.
  EXPECT_TRUE(listDataFolder(tmp.path()).empty());
}

#ifndef _WIN32
// A lock file made with the umask 077 still lets every user who may write the folder lock it:
// its bits are the folder's. One that is a link is named as itself, not as a data file.
TEST(FolderLockTest, TheLockFileTakesTheFolderBitsAndALinkIsNamedAsTheLockFile) {
  TempFolder tmp;
  sys::Status st;
  const std::string lock = tmp / FolderLock::kLockName;
  {
    const mode_t old = ::umask(077);
    FolderLock writer(tmp.path(), Kind::Exclusive, 0ms);
    ::umask(old);
    sys::Status folder;
    ASSERT_EQ(sys::stat(tmp.path().c_str(), folder), 0);
    ASSERT_EQ(sys::stat(lock.c_str(), st), 0);
    EXPECT_EQ(st.permissions, folder.permissions & 0666);
  }
  writeBytes(tmp / "elsewhere", Bytes{});
  ASSERT_EQ(::symlink((tmp / "elsewhere").c_str(), lock.c_str()), 0);
  for (const Kind kind : {Kind::Shared, Kind::Exclusive}) {
    try {
      FolderLock held(tmp.path(), kind, 0ms);
      ADD_FAILURE() << "a lock taken through a link";
    } catch (const FolderFileError& e) {
      EXPECT_EQ(e.file(), FolderLock::kLockName);
    }
  }
}
#endif

#ifdef _WIN32
// What Windows itself keeps from a rename: a file another program holds open without sharing
// its removal, and the read-only attribute. The save names the file and changes nothing.
TEST(FolderCompanyWindows, AFileThatCannotBeReplacedEndsTheSaveBeforeAnythingChanges) {
  struct Case {
    const char* name;
    bool heldOpen;
    const char* reason;
  };
  for (const Case& c :
       {Case{"held open", true, "Die Datei wird von einem anderen Programm benutzt"},
        Case{"read-only", false, "schreibgeschützt"}}) {
    TempFolder tmp;
    writeBytes(tmp / "SCHL2009.DAT", Bytes(509, 1));
    writeBytes(tmp / "Verpaech.dat", Bytes(175, 2));
    const std::wstring file = widen(tmp / "SCHL2009.DAT");
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.heldOpen)
      held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    else
      SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    {
      FolderTransaction tx(tmp.path());
      tx.stageFile("Verpaech.dat", Bytes(175, 3).data(), 175, 0777);
      tx.stageFile("SCHL2009.DAT", Bytes(509, 4).data(), 509, 0777);
      try {
        tx.commit();
        ADD_FAILURE() << c.name << ": saved";
      } catch (const FileError& e) {
        EXPECT_EQ(toUtf8(e.text()), c.reason) << c.name;
      }
      EXPECT_EQ(tx.failedName(), "SCHL2009.DAT") << c.name;
      EXPECT_FALSE(tx.journalWritten()) << c.name;
    }
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), Bytes(509, 1)) << c.name;
    EXPECT_EQ(readBytes(tmp / "Verpaech.dat"), Bytes(175, 2)) << c.name;
    EXPECT_EQ(listDataFolder(tmp.path()),
              (std::vector<std::string>{"SCHL2009.DAT", "Verpaech.dat"}))
        << c.name;
  }
}
#endif
}  // namespace
