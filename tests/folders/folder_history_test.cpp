// A data folder's history: generations in the order of the saves whatever the clock says, what a
// cut-off save leaves tidied away without touching anyone else's files, and a restore that
// fails at any file operation leaving the folder as it was or wholly restored.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "file_seam.h"
#include "file_services.h"
#include "fixture_records.h"
#include "folder_restore.h"
#include "folder_transaction.h"
#include "system_traits.h"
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

// Each kind of damage that other programs, other users and cut-off runs leave: the damaged
// generation is named at its place with the reason, the sound ones around it stay listed and
// restorable, pruning counts only the sound ones and removes a damaged one only where it holds
// nothing but ours, and a file that is not ours is left and named.
TEST(FolderHistory, ADamagedGenerationIsNamedAndTheOthersStayUsable) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    void (*damage)(const std::string& generation);
    const char* reason;  // part of the reason; "" for a generation that stays sound
    bool removedByPruning;
  };
  const Case cases[] = {
      {"empty folder", [](const std::string& g) { fs::remove_all(g), fs::create_directory(g); },
       "Beschreibung .schlagmerge-stand", true},
      {"description cut off",
       [](const std::string& g) { fs::resize_file(g + "/.schlagmerge-stand", 20); },
       "unvollständig", false},
      {"kept file missing", [](const std::string& g) { fs::remove(g + "/SCHL2009.DAT"); },
       "SCHL2009.DAT", true},
      {"kept file a link",
       [](const std::string& g) {
         fs::remove(g + "/SCHL2009.DAT");
         fs::create_symlink("/etc/passwd", g + "/SCHL2009.DAT");
       },
       "symbolische Verknüpfung", true},
      {"foreign file beside", [](const std::string& g) { writeBytes(g + "/Thumbs.db", {1}); }, "",
       false},
  };
  for (const Case& c : cases) {
    if (!kSymbolicLinks && std::string(c.reason) == "symbolische Verknüpfung") continue;
    TempFolder tmp;
    for (std::uint8_t n = 1; n <= 4; ++n) save(tmp.path(), {{"SCHL2009.DAT", patternBytes(9, n)}});
    FolderHistory history(tmp.path());
    // The second newest, so that one sound generation is newer and one older.
    const std::string victim = history.generations()[1].name;
    c.damage(history.path() + "/" + victim);

    const auto listed = history.generations();
    ASSERT_EQ(listed.size(), 4u) << c.name;
    EXPECT_EQ(listed[1].name, victim) << c.name;
    EXPECT_NE(toUtf8(listed[1].damage).find(c.reason), std::string::npos)
        << c.name << ": " << toUtf8(listed[1].damage);
    EXPECT_FALSE(listed[0].damaged() || listed[2].damaged()) << c.name;
    EXPECT_TRUE(planRestore(history, listed, 1)) << c.name;
    if (*c.reason) {
      EXPECT_THROW(planRestore(history, listed, 2), DamagedGeneration) << c.name;
    } else {
      EXPECT_EQ(history.foreignNames(),
                std::vector<std::string>{history.filePath(victim, "Thumbs.db")});
    }
    // Enough saves to prune all but the newest ten sound ones.
    for (std::uint8_t n = 5; n <= 13; ++n) save(tmp.path(), {{"SCHL2009.DAT", patternBytes(9, n)}});
    const auto after = history.generations();
    std::size_t sound = 0, damaged = 0;
    for (const auto& g : after) (g.damaged() ? damaged : sound) += 1;
    EXPECT_EQ(sound, FolderHistory::kKept) << c.name;
    EXPECT_EQ(damaged, *c.reason && !c.removedByPruning ? 1u : 0u) << c.name;
    EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), patternBytes(9, 13)) << c.name;
    if (!*c.reason) {
      EXPECT_EQ(history.foreignNames(),
                std::vector<std::string>{history.filePath(victim + ".weg", "Thumbs.db")})
          << c.name;
    }
  }
}

// The previous state is in the history before the journal goes: killed anywhere after its
// journal, a save leaves each replaced file in the folder, under its second name or in the
// generation, and the next run finishes the generation.
TEST(FolderHistory, TheNextRunFinishesAGenerationTheJournalNames) {
  TempFolder tmp;
  save(tmp.path(), {{"SCHL2009.DAT", patternBytes(9, 1)}});
  save(tmp.path(), {{"SCHL2009.DAT", patternBytes(9, 2)}});
  // A third save cut off once its replaced file was taken into the generation: journal left.
  {
    fileseam::Scoped fail({FileOp::Delete, 1, true, false, ".schlagmerge.journal"});
    try {
      save(tmp.path(), {{"SCHL2009.DAT", patternBytes(9, 3)}});
      ADD_FAILURE() << "the journal's removal did not fail";
    } catch (const FileError&) {
    }
  }
  ASSERT_TRUE(fileExists(tmp / ".schlagmerge.journal"));
  { FolderTransaction next(tmp.path()); }
  const FolderHistory history(tmp.path());
  const auto listed = history.generations();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(readBytes(history.filePath(listed[0].name, "SCHL2009.DAT")), patternBytes(9, 2));
  EXPECT_FALSE(fileExists(tmp / ".schlagmerge.journal"));
  EXPECT_EQ(listFolder(tmp.path()),
            (std::vector<std::string>{".schlagmerge-verlauf", "SCHL2009.DAT"}));
}

}  // namespace
