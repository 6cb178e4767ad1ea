// What a save gives the files it writes: a replaced file's owner, group and permission bits, a
// new file no more than its limit and the umask allow, never a setuid, setgid or sticky bit; and
// a file its owner may not write is not replaced at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cp1252.h"
#include "file_error.h"
#include "file_services.h"
#include "folder_transaction.h"
#include "forwarding_file_system.h"
#include "system_traits.h"
#include "temp_folder.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sets the umask for a scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : before_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(before_); }

 private:
  mode_t before_;
};

// A save that replaces SCHL2009.DAT after copying it to SCHL2009.bak.
void replaceWithBackup(const std::string& folder) {
  FolderTransaction tx(folder);
  tx.stageCopy("SCHL2009.DAT", "SCHL2009.bak");
  tx.stageFile("SCHL2009.DAT", Bytes(509, 7).data(), 509, 0777);
  tx.commit();
}

TEST(FileAccess, ReplacedFilesAndTheirBackupsKeepTheBitsButNoSpecialOnes) {
  SKIP_ON_WINDOWS("no permission bits");
  struct Case {
    mode_t old, kept;
  };
  for (const Case c : {Case{0640, 0640}, Case{0600, 0600}, Case{04755, 0755}, Case{02750, 0750},
                       Case{01644, 0644}, Case{07777, 0777}}) {
    TempFolder tmp;
    writeBytes(tmp / "SCHL2009.DAT", Bytes(509, 1));
    ASSERT_EQ(::chmod((tmp / "SCHL2009.DAT").c_str(), c.old), 0);
    replaceWithBackup(tmp.path());
    EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), Bytes(509, 7));
    EXPECT_EQ(readBytes(tmp / "SCHL2009.bak"), Bytes(509, 1));
    EXPECT_EQ(modeOf(tmp / "SCHL2009.DAT"), c.kept) << std::oct << c.old;
    EXPECT_EQ(modeOf(tmp / "SCHL2009.bak"), c.kept) << std::oct << c.old;
  }
}

TEST(FileAccess, NewFilesTakeNoBitBeyondTheirLimitAndTheUmask) {
  SKIP_ON_WINDOWS("no permission bits and no umask");
  struct Case {
    mode_t limit, umask, made;
  };
  for (const Case c : {Case{0777, 022, 0644}, Case{0600, 022, 0600}, Case{0640, 077, 0600},
                       Case{0444, 0, 0444}, Case{07777, 0, 0666}}) {
    TempFolder tmp;
    {
      ScopedUmask mask(c.umask);
      FolderTransaction tx(tmp.path());
      tx.stageFile("SCHL2009.DAT", Bytes(509, 7).data(), 509, c.limit);
      tx.commit();
    }
    EXPECT_EQ(modeOf(tmp / "SCHL2009.DAT"), c.made) << std::oct << c.limit << " " << c.umask;
  }
}

TEST(FileAccess, NewFoldersTakeNoBitBeyondTheirLimitAndTheUmask) {
  SKIP_ON_WINDOWS("no permission bits and no umask");
  TempFolder tmp;
  {
    ScopedUmask mask(022);
    createFolders(tmp / "a/b", 0750);
    createFolders(tmp / "c", 07777);
  }
  EXPECT_EQ(modeOf(tmp / "a"), 0750u);
  EXPECT_EQ(modeOf(tmp / "a/b"), 0750u);
  EXPECT_EQ(modeOf(tmp / "c"), 0755u);
  EXPECT_EQ(permissionBits(tmp / "a"), mode_t{0750});
  EXPECT_FALSE(permissionBits(tmp / "nothing").has_value());
}

// The old file belongs to someone else: the staged file is handed over to its owner and group
// before it takes their place. Where the system refuses the owner, or the group too, the file
// stays ours, without the group's bits where the group is not the old one.
class OwnedElsewhere : public ForwardingFileSystem {
 public:
  static constexpr std::uint32_t kOwner = 4711, kGroup = 815;
  OwnedElsewhere(std::string file, bool ownerAllowed, bool groupAllowed)
      : file_(std::move(file)), ownerAllowed_(ownerAllowed), groupAllowed_(groupAllowed) {}

  int stat(const char* path, sys::Status& st) override {
    const int r = real().stat(path, st);
    if (r == 0 && path == file_) {
      st.owner = kOwner;
      st.group = kGroup;
    }
    return r;
  }
  int fchown(int fd, std::uint32_t owner, std::uint32_t group) override {
    calls.push_back({owner, group});
    sys::Status staged;
    real().fstat(fd, staged);
    ourselves = staged.owner;
    const bool allowed = owner == kOwner ? ownerAllowed_ : groupAllowed_;
    if (!allowed) {
      errno = EPERM;
      return -1;
    }
    return 0;
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
  std::uint32_t ourselves = 0;  // the owner of the files we make

 private:
  std::string file_;
  bool ownerAllowed_, groupAllowed_;
};

TEST(FileAccess, AReplacedFileGoesBackToItsOwnerAndGroupAsFarAsAllowed) {
  SKIP_ON_WINDOWS("no owners and groups");
  struct Case {
    const char* name;
    bool ownerAllowed, groupAllowed;
    mode_t old;
    std::size_t calls;
    std::optional<mode_t> kept;  // none: refused, nothing changed
  };
  for (const Case c :
       {Case{"as root", true, true, 0640, 1, 0640}, Case{"group only", false, true, 0640, 2, 0640},
        Case{"neither, others read", false, false, 0644, 2, 0604},
        // Our own group would get the bits, the old one could no longer read.
        Case{"neither, the group alone reads", false, false, 0640, 2, std::nullopt}}) {
    TempFolder tmp;
    writeBytes(tmp / "SCHL2009.DAT", Bytes(509, 1));
    ASSERT_EQ(::chmod((tmp / "SCHL2009.DAT").c_str(), c.old), 0);
    {
      OwnedElsewhere fs(tmp / "SCHL2009.DAT", c.ownerAllowed, c.groupAllowed);
      if (!c.kept) {
        EXPECT_THROW(replaceWithBackup(tmp.path()), FileError) << c.name;
        EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), Bytes(509, 1)) << c.name;
        EXPECT_FALSE(nameExists(tmp / "SCHL2009.bak")) << c.name;
        continue;
      }
      replaceWithBackup(tmp.path());
      // The data file, then its backup, a copy of the replaced file: each asked for the owner
      // first.
      ASSERT_EQ(fs.calls.size(), 2 * c.calls) << c.name;
      for (std::size_t file = 0; file < 2; ++file) {
        const auto* calls = &fs.calls[file * c.calls];
        EXPECT_EQ(calls[0], std::make_pair(OwnedElsewhere::kOwner, OwnedElsewhere::kGroup))
            << c.name;
        if (c.calls == 2) {
          EXPECT_EQ(calls[1].first, fs.ourselves) << c.name;
          EXPECT_EQ(calls[1].second, OwnedElsewhere::kGroup) << c.name;
        }
      }
    }
    EXPECT_EQ(modeOf(tmp / "SCHL2009.DAT"), *c.kept) << c.name;
    EXPECT_EQ(modeOf(tmp / "SCHL2009.bak"), *c.kept) << c.name;
  }
}

// The save ends before anything changes, naming the file: its data file, its backup, or a file
// the save would remove.
TEST(FileAccess, AFileItsOwnerMayNotWriteIsNotReplaced) {
  SKIP_ON_WINDOWS("the read-only attribute is tested in folder_company_test");
  struct Case {
    const char* protectedFile;
    mode_t mode;
  };
  for (const Case c : {Case{"SCHL2009.DAT", 0444}, Case{"SCHL2009.DAT", 0500},
                       Case{"SCHL2009.bak", 0400}, Case{"ARB2009.DAT", 0555}}) {
    TempFolder tmp;
    writeBytes(tmp / "SCHL2009.DAT", Bytes(509, 1));
    writeBytes(tmp / "SCHL2009.bak", Bytes(509, 2));
    writeBytes(tmp / "ARB2009.DAT", Bytes(10, 3));
    ASSERT_EQ(::chmod((tmp / c.protectedFile).c_str(), c.mode), 0);
    {
      FolderTransaction tx(tmp.path());
      tx.stageCopy("SCHL2009.DAT", "SCHL2009.bak");
      tx.stageFile("SCHL2009.DAT", Bytes(509, 7).data(), 509, 0777);
      tx.stageRemoval("ARB2009.DAT");
      try {
        tx.commit();
        ADD_FAILURE() << c.protectedFile << ": saved";
      } catch (const FileError& e) {
        EXPECT_EQ(toUtf8(e.text()), "schreibgeschützt") << c.protectedFile;
      }
      EXPECT_EQ(tx.failedName(), c.protectedFile);
      EXPECT_FALSE(tx.journalWritten());
    }
    ASSERT_EQ(::chmod((tmp / c.protectedFile).c_str(), 0644), 0);
    EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), Bytes(509, 1)) << c.protectedFile;
    EXPECT_EQ(readBytes(tmp / "SCHL2009.bak"), Bytes(509, 2)) << c.protectedFile;
    EXPECT_EQ(readBytes(tmp / "ARB2009.DAT"), Bytes(10, 3)) << c.protectedFile;
    EXPECT_EQ(listFolder(tmp.path()),
              (std::vector<std::string>{"ARB2009.DAT", "SCHL2009.DAT", "SCHL2009.bak"}));
  }
}
}  // namespace
