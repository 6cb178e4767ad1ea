// An interrupted save found before a folder is read: settled by a run that may write the folder
// or owns it, left to those who may write it by a run that only reads someone else's folder.
#include <gtest/gtest.h>

#include "file_seam.h"
#include "file_services.h"
#include "folder_transaction.h"
#include "forwarding_file_system.h"
#include "store_fixture.h"
#include "year_save.h"

namespace {

// Tells the data folder as another user's.
class OthersFolder : public ForwardingFileSystem {
 public:
  explicit OthersFolder(std::string folder) : folder_(std::move(folder)) {}
  int stat(const char* path, sys::Status& st) override {
    const int r = ForwardingFileSystem::stat(path, st);
    if (r == 0 && folder_ == path) st.owner = kOwner;
    return r;
  }
  static constexpr std::uint32_t kOwner = 3999999;

 private:
  std::string folder_;
};

TEST(SettleInterruptedSave, ARunThatOnlyReadsSomeoneElsesFolderLeavesTheSaveToItsMakers) {
  struct Case {
    const char* name;
    bool othersFolder;
    FolderUse use;
    bool settled;
  };
  const Case cases[] = {
      {"its own folder, read", false, FolderUse::Reading, true},
      {"someone else's folder, written", true, FolderUse::Writing, true},
      {"someone else's folder, read", true, FolderUse::Reading, false},
  };
  for (const Case& c : cases) {
    StoreFixture f;
    const Bytes old = patternBytes(9, 1), now = patternBytes(9, 2);
    writeBytes(f.file("SCHL2009.DAT"), old);
    // A save cut off after its renames, before its journal went.
    {
      fileseam::Scoped fail({FileOp::Delete, 1, true, false, ".schlagmerge.journal"});
      FolderTransaction tx(f.data);
      tx.stageFile("SCHL2009.DAT", now.data(), now.size(), 0666);
      EXPECT_THROW(tx.commit(), FileError) << c.name;
    }
    ASSERT_TRUE(fileExists(f.file(".schlagmerge.journal"))) << c.name;
    SettledFolder settled;
    {
      std::optional<OthersFolder> others;
      if (c.othersFolder) others.emplace(f.data);
      settled = settleInterruptedSave(f.folder(), f.state, f.log, c.use);
    }
    EXPECT_EQ(fileExists(f.file(".schlagmerge.journal")), !c.settled) << c.name;
    EXPECT_EQ(settled.blocked.has_value(), !c.settled) << c.name;
    EXPECT_EQ(settled.earlierRun.end,
              c.settled ? EarlierSave::End::Completed : EarlierSave::End::None)
        << c.name;
    if (c.settled) continue;
    // Who completes it: the journal's maker or the folder's owner.
    const std::string reason = toUtf8(settled.blocked->reason);
    EXPECT_NE(reason.find("wartet hier auf seinen Abschluss"), std::string::npos) << reason;
    EXPECT_NE(reason.find("3999999"), std::string::npos) << reason;
  }
}

}  // namespace
