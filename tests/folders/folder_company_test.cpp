// A data folder in company: the folder's lock between readers and writers, and files that
// another program holds or protects, which a save must find before it changes anything.
#include <gtest/gtest.h>

#include <chrono>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>

#include "cp1252.h"
#include "file_error.h"
#include "folder_lock.h"
#include "folder_transaction.h"
#include "forwarding_file_system.h"
#include "path_rules.h"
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

// Another user's lock file that we may not open, as an older run with the umask 077 left it.
class OthersLockFile : public ForwardingFileSystem {
 public:
  static constexpr std::uint32_t kOwner = 4000000;  // a number no name stands for
  int open(const char* path, int flags, mode_t mode) override {
    if (fileNameOf(path) == FolderLock::kLockName && (flags & O_CREAT) == 0) {
      errno = EACCES;
      return -1;
    }
    return ForwardingFileSystem::open(path, flags, mode);
  }
  int lstat(const char* path, sys::Status& st) override {
    const int r = ForwardingFileSystem::lstat(path, st);
    if (r == 0 && fileNameOf(path) == FolderLock::kLockName) st.owner = kOwner;
    return r;
  }
  int unlink(const char* path) override {
    if (fileNameOf(path) == FolderLock::kLockName) ++lockRemovals;
    return ForwardingFileSystem::unlink(path);
  }
  int lockRemovals = 0;
};

// Whether its maker still writes the folder, nobody who cannot open the lock file can tell: a
// writer leaves it in place and names its owner and what to do; a reader goes without the lock,
// as where it may not make one.
TEST(FolderLockTest, AnotherUsersLockFileWeMayNotOpenIsLeftAndNamedWithItsOwner) {
  TempFolder tmp;
  const std::string lock = tmp / FolderLock::kLockName;
  writeBytes(lock, Bytes{});
  OthersLockFile fs;
  try {
    FolderLock writer(tmp.path(), Kind::Exclusive, 0ms);
    ADD_FAILURE() << "a writer got past another user's lock file";
  } catch (const FolderFileError& e) {
    EXPECT_EQ(e.file(), FolderLock::kLockName);
    EXPECT_EQ(toUtf8(e.text()),
              toUtf8(errnoText(EACCES)) +
                  "; die Sperrdatei gehört Benutzer 4000000: bitten Sie Benutzer 4000000 oder den "
                  "Administrator, sie zu löschen, wenn kein Programmlauf mehr in den Ordner "
                  "schreibt");
  }
  EXPECT_FALSE(FolderLock(tmp.path(), Kind::Shared, 0ms).held());
  EXPECT_EQ(fs.lockRemovals, 0);
  EXPECT_TRUE(nameExists(lock));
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
