// A data folder's history: generations in the order of the saves whatever the clock says, what a
// cut-off save leaves tidied away without touching anyone else's files, and a restore that
// fails at any file operation leaving the folder as it was or wholly restored.
#include <gtest/gtest.h>

#include <map>

#include "file_seam.h"
#include "file_services.h"
#include "fixture_records.h"
#include "folder_restore.h"
#include "folder_transaction.h"
#include "temp_folder.h"

namespace {

using Files = std::map<std::string, Bytes>;

Files filesOf(const std::string& folder) {
  Files s;
  for (const std::string& name : listDataFolder(folder)) s[name] = readBytes(folder + "/" + name);
  return s;
}

// One save of the given files, with its history kept.
void save(const std::string& folder, const Files& files) {
  FolderTransaction tx(folder);
  tx.keepHistory({2009, SaveOccasion::Merge});
  for (const auto& [name, bytes] : files) tx.stageFile(name, bytes.data(), bytes.size(), 0666);
  tx.commit();
}

TEST(FolderHistory, GenerationsFollowTheSavesNotTheClock) {
  TempFolder tmp;
  FolderHistory history(tmp.path());
  const std::int64_t noon = 1800000000;
  // Two saves in one second, then one after the clock went back an hour.
  for (const std::int64_t t : {noon, noon, noon - 3600}) {
    const std::string g = history.begin({2009, SaveOccasion::Merge}, t, {}, {"SCHL2009.DAT"});
    history.seal(g);
  }
  const auto generations = history.generations();
  ASSERT_EQ(generations.size(), 3u);
  EXPECT_EQ(generations[0].name.substr(15), "-3");
  EXPECT_EQ(generations[1].name.substr(15), "-2");
  EXPECT_EQ(generations[2].name.size(), 15u);
  EXPECT_EQ(generations[2].absent, std::vector<std::string>{"SCHL2009.DAT"});
}

TEST(FolderHistory, WhatACutOffSaveBeganIsRemovedButNobodyElsesFiles) {
  TempFolder tmp;
  FolderHistory history(tmp.path());
  history.begin({2009, SaveOccasion::Merge}, 1800000000, {"SCHL2009.DAT"}, {});
  const std::string foreign = history.begin({2009, SaveOccasion::Merge}, 1800000000, {}, {});
  writeBytes(history.filePath(foreign, "notiz.txt"), {'x'});
  // Cut off while its description was being written: only the description's temporary file.
  const std::string cutOff = "20270116-090000.unfertig";
  createFolder(history.path() + "/" + cutOff);
  writeBytes(history.filePath(cutOff, ".schlagmerge-stand.tmp-Ab12Cd"), {'J'});

  { FolderTransaction next(tmp.path()); }

  EXPECT_FALSE(history.unfinished());
  EXPECT_TRUE(history.generations().empty());
  // A generation folder holding someone's file stays, with that file.
  EXPECT_EQ(listFolder(history.path()), std::vector<std::string>{foreign});
  EXPECT_EQ(listFolder(tmp / (FolderHistory::kFolderName + ("/" + foreign))),
            std::vector<std::string>{"notiz.txt"});
}

TEST(FolderHistory, ARestoreFailingAtAnyOperationLeavesTheFolderOldOrRestored) {
  const Files first = {{"SCHL2009.DAT", patternBytes(509, 1)},
                       {"Verpaech.dat", patternBytes(175, 2)}};
  const Files second = {{"SCHL2009.DAT", patternBytes(509, 3)},
                        {"SCHL2009.bak", patternBytes(509, 4)}};
  int walked = 0;
  for (const bool persistent : {false, true}) {
    for (std::uint64_t n = 1;; ++n) {
      TempFolder tmp;
      save(tmp.path(), first);
      save(tmp.path(), second);
      const Files before = filesOf(tmp.path());
      const FolderHistory history(tmp.path());
      bool injected = false;
      {
        fileseam::Scoped faults({std::nullopt, n, persistent, false, {}});
        try {
          FolderTransaction tx(tmp.path());
          stageRestore(tx, *planRestore(history, history.generations(), 1));
          tx.commit();
        } catch (const FileError&) {
        }
        injected = fileseam::injected();
      }
      if (!injected) break;
      ++walked;
      { FolderTransaction next(tmp.path()); }
      const Files after = filesOf(tmp.path());
      EXPECT_TRUE(after == before || after == first)
          << (persistent ? "persistent " : "") << n << " "
          << ::testing::PrintToString(listFolder(tmp.path()))
          << ::testing::PrintToString(after.size());
    }
  }
  EXPECT_GT(walked, 10);
}

}  // namespace
