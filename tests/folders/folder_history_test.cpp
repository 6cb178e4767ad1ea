// A data folder's history: generations in the order of the saves whatever the clock says, what a
// cut-off save leaves tidied away without touching anyone else's files, and a restore that
// fails at any file operation leaving the folder as it was or wholly restored.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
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

// One save of SCHL2009.DAT with its history kept and, where it is there, its backup.
void saveWithBackup(const std::string& folder, const Bytes& content) {
  FolderTransaction tx(folder);
  tx.keepHistory({2009, SaveOccasion::Merge});
  if (fileExists(folder + "/SCHL2009.DAT")) tx.stageCopy("SCHL2009.DAT", "SCHL2009.bak");
  tx.stageFile("SCHL2009.DAT", content.data(), content.size(), 0666);
  tx.commit();
}

FileIdentity identityOf(const std::string& path) {
  return fileIdentity(path).value_or(FileIdentity{});
}

// Every file of every generation, by generation and name.
using Kept = std::map<std::string, Files>;
Kept keptBy(const FolderHistory& history) {
  Kept kept;
  for (const HistoryGeneration& g : history.generations())
    for (const std::string& name : g.kept)
      kept[g.name][name] = readBytes(history.filePath(g.name, name));
  return kept;
}

// What a user relies on in a history: every generation sound, each file holding the bytes
// recorded for it, and no file of the folder (its data, which other programs edit in place, or
// its backup, which a user may copy over) sharing its storage with one of them.
void expectSoundAndApart(const FolderHistory& history, const std::string& folder,
                         const std::string& at) {
  for (const HistoryGeneration& g : history.generations()) {
    EXPECT_FALSE(g.damaged()) << at << " " << toUtf8(g.damage);
    for (const std::string& name : g.kept) {
      const std::string file = history.filePath(g.name, name);
      EXPECT_EQ(fileHash(file), g.hashes.at(name)) << at << " " << file;
      for (const char* own : {"SCHL2009.DAT", "SCHL2009.bak"})
        EXPECT_NE(identityOf(file), identityOf(folder + "/" + own)) << at << " " << file;
    }
  }
}

// The same save again costs one generation's worth: a replaced file whose bytes the history
// keeps already becomes another name of them inside the history; the live file and the backup
// stay apart.
TEST(FolderHistory, TheSameSaveAgainKeepsEachContentOnce) {
  TempFolder tmp;
  const Bytes merged = patternBytes(5009, 1);
  for (int run = 0; run < 6; ++run) saveWithBackup(tmp.path(), merged);
  const FolderHistory history(tmp.path());
  const auto generations = history.generations();
  ASSERT_EQ(generations.size(), 6u);
  const FolderHistory::Size size = history.size(generations);
  // The newest four each keep the replaced file and the replaced backup, all one content; the
  // second save found no backup yet, the first nothing at all.
  for (std::size_t n = 0; n < 4; ++n) EXPECT_EQ(size.generations[n], 2 * merged.size()) << n;
  EXPECT_EQ(size.generations[4], merged.size());
  EXPECT_EQ(size.generations[5], 0u);
  // The content once, and the six descriptions.
  EXPECT_LT(size.total, 2 * merged.size());
  expectSoundAndApart(history, tmp.path(), "after 6 saves");
}

// A replaced file that has names outside the history (the user's own link, made to keep a copy)
// may be written through them after the save: the history keeps a copy of its own then. What
// the history keeps is read-only, and the backup is a file of its own with the replaced file's
// bits.
TEST(FolderHistory, WhatTheHistoryKeepsNoOtherNameCanChange) {
  TempFolder tmp;
  const Bytes first = patternBytes(5009, 1);
  saveWithBackup(tmp.path(), first);
  std::error_code linked;
  std::filesystem::create_hard_link(tmp / "SCHL2009.DAT", tmp / "mine.DAT", linked);
  if (linked) GTEST_SKIP() << "no hard links here: " << linked.message();
  if (kPermissionBits)
    std::filesystem::permissions(tmp / "SCHL2009.DAT", std::filesystem::perms(0640));
  saveWithBackup(tmp.path(), patternBytes(5009, 2));
  writeBytes(tmp / "mine.DAT", patternBytes(5009, 3));
  const FolderHistory history(tmp.path());
  const auto generations = history.generations();
  ASSERT_EQ(generations.size(), 2u);
  const std::string kept = history.filePath(generations[0].name, "SCHL2009.DAT");
  EXPECT_EQ(readBytes(kept), first);
  EXPECT_EQ(readBytes(tmp / "SCHL2009.bak"), first);
  EXPECT_NE(identityOf(kept), identityOf(tmp / "mine.DAT"));
  expectSoundAndApart(history, tmp.path(), "after an edit through another name");
  if (kPermissionBits) {
    EXPECT_EQ(permissionBits(kept), mode_t{0440});
    EXPECT_EQ(permissionBits(tmp / "SCHL2009.bak"), mode_t{0640});
  }
}

// A save cut off at any file operation (the operation and every one after it fail, as after a
// crash there) and settled by the next run, where the history keeps the content already: every
// earlier generation stays listed, sound and whole, the folder is all old or all new with its
// backup, and the replaced content is kept.
TEST(FolderHistory, ASaveOfKeptContentCutOffAnywhereLosesNothing) {
  const Bytes a = patternBytes(509, 1), b = patternBytes(509, 2);
  int walked = 0;
  for (std::uint64_t n = 1;; ++n) {
    TempFolder tmp;
    for (const Bytes* content : {&a, &b, &a}) saveWithBackup(tmp.path(), *content);
    const FolderHistory history(tmp.path());
    const Kept before = keptBy(history);
    bool injected = false;
    {
      fileseam::Scoped crash({std::nullopt, n, true, false, {}});
      try {
        saveWithBackup(tmp.path(), b);
      } catch (const FileError&) {
      }
      injected = fileseam::injected();
    }
    if (!injected) break;
    ++walked;
    const std::string at = "cut off at " + std::to_string(n);
    { FolderTransaction next(tmp.path()); }
    Kept after = keptBy(history);
    const bool saved = readBytes(tmp / "SCHL2009.DAT") == b;
    EXPECT_EQ(readBytes(tmp / "SCHL2009.bak"), saved ? a : b) << at;
    if (saved) {
      // The newest generation keeps what the save replaced.
      ASSERT_EQ(after.size(), before.size() + 1) << at;
      const Files newest = after.rbegin()->second;
      EXPECT_EQ(newest, (Files{{"SCHL2009.DAT", a}, {"SCHL2009.bak", b}})) << at;
      after.erase(std::prev(after.end()));
    } else {
      EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), a) << at;
    }
    EXPECT_EQ(after, before) << at;
    expectSoundAndApart(history, tmp.path(), at);
  }
  std::printf("[ walked    ] %d crash points\n", walked);
  EXPECT_GT(walked, 20);
}

// A restore uses a kept file only as the bytes recorded when it was kept, writes only what
// differs from the folder's file, and gives what it writes the replaced file's bits.
TEST(FolderHistory, ARestoreChecksWhatItUsesAndWritesOnlyWhatDiffers) {
  TempFolder tmp;
  save(tmp.path(), {{"SCHL2009.DAT", patternBytes(509, 1)}, {"Verpaech.dat", patternBytes(9, 2)}});
  save(tmp.path(), {{"SCHL2009.DAT", patternBytes(509, 3)}, {"Verpaech.dat", patternBytes(9, 2)}});
  const FolderHistory history(tmp.path());
  const auto generations = history.generations();
  const FileIdentity lease = identityOf(tmp / "Verpaech.dat");
  if (kPermissionBits)
    std::filesystem::permissions(tmp / "SCHL2009.DAT", std::filesystem::perms(0640));

  // Altered in place since it was kept: the generation is refused, naming the file.
  const std::string kept = history.filePath(generations[0].name, "SCHL2009.DAT");
  Bytes altered = patternBytes(509, 1);
  altered[100] ^= 1;
  writeBytes(kept, altered);
  {
    FolderTransaction tx(tmp.path());
    try {
      stageRestore(tx, *planRestore(history, history.generations(), 1));
      ADD_FAILURE() << "an altered file was restored";
    } catch (const DamagedGeneration& e) {
      EXPECT_NE(toUtf8(e.text()).find(generations[0].name), std::string::npos) << toUtf8(e.text());
      EXPECT_NE(toUtf8(e.text()).find("SCHL2009.DAT wurde verändert"), std::string::npos)
          << toUtf8(e.text());
    }
  }
  EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), patternBytes(509, 3));

  writeBytes(kept, patternBytes(509, 1));
  {
    FolderTransaction tx(tmp.path());
    stageRestore(tx, *planRestore(history, history.generations(), 1));
    tx.commit();
  }
  EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), patternBytes(509, 1));
  EXPECT_EQ(identityOf(tmp / "Verpaech.dat"), lease);
  if (kPermissionBits) {
    EXPECT_EQ(permissionBits(tmp / "SCHL2009.DAT"), mode_t{0640});
  }
}

// The hash of a replaced file is the one taken as a save of ours wrote it, where nobody touched
// the file since; a file written since is read for its hash, also where its size and content
// time are put back as they were.
TEST(FolderHistory, ARecordedHashStandsOnlyForAFileNobodyTouchedSince) {
  TempFolder tmp;
  const FolderHistory history(tmp.path());
  const std::string data = tmp / "SCHL2009.DAT";
  // Counts the reads of the data file, under any of its names.
  const auto readsDuring = [&](const Bytes& content) {
    fileseam::Scoped count({FileOp::Read, 0, false, false, "SCHL2009.DAT"});
    save(tmp.path(), {{"SCHL2009.DAT", content}});
    return fileseam::counted();
  };
  readsDuring(patternBytes(509, 1));
  // Ours, renamed into place since its hash was taken: not read again.
  EXPECT_EQ(readsDuring(patternBytes(509, 2)), 0u);
  // Another program writes it in place, the same size, and puts its content time back: only
  // the change time tells, and the file is read.
  const auto written = std::filesystem::last_write_time(data);
  writeBytes(data, patternBytes(509, 3));
  std::filesystem::last_write_time(data, written);
  EXPECT_GT(readsDuring(patternBytes(509, 4)), 0u);
  // And once more written the ordinary way.
  writeBytes(data, patternBytes(509, 5));
  EXPECT_GT(readsDuring(patternBytes(509, 6)), 0u);
  const auto generations = history.generations();
  ASSERT_EQ(generations.size(), 4u);
  EXPECT_EQ(readBytes(history.filePath(generations[0].name, "SCHL2009.DAT")), patternBytes(509, 5));
  EXPECT_EQ(readBytes(history.filePath(generations[1].name, "SCHL2009.DAT")), patternBytes(509, 3));
  expectSoundAndApart(history, tmp.path(), "after files written by another program");
}

// Content handed over block by block is hashed while the writer fills the next block: the hash
// recorded must still be that of the bytes written, large blocks and small ones mixed.
TEST(FolderHistory, TheHashOfContentWrittenInBlocksIsThatOfTheFile) {
  TempFolder tmp;
  const FolderHistory history(tmp.path());
  const std::size_t blocks[] = {ContentSink::kBlockBytes,     1000, ContentSink::kBlockBytes, 4096,
                                ContentSink::kBlockBytes / 2, 7};
  std::uint64_t total = 0;
  for (const std::size_t b : blocks) total += b;
  Bytes written;
  {
    FolderTransaction tx(tmp.path());
    tx.keepHistory({2009, SaveOccasion::Merge});
    tx.stageContent(
        "ARB2009.DAT", total,
        [&](ContentSink& out) {
          int n = 0;
          for (const std::size_t b : blocks) {
            ASSERT_LE(b, out.blockSize());
            const Bytes part = patternBytes(b, static_cast<std::uint8_t>(++n));
            std::memcpy(out.block(), part.data(), b);
            written.insert(written.end(), part.begin(), part.end());
            out.put(b);
          }
        },
        0666);
    tx.commit();
  }
  ASSERT_EQ(readBytes(tmp / "ARB2009.DAT"), written);
  // A writer that fails with a block still being hashed leaves nothing staged.
  {
    FolderTransaction tx(tmp.path());
    tx.keepHistory({2009, SaveOccasion::Merge});
    EXPECT_THROW(tx.stageContent(
                     "ARB2009.DAT", total,
                     [&](ContentSink& out) {
                       std::memset(out.block(), 1, ContentSink::kBlockBytes);
                       out.put(ContentSink::kBlockBytes);
                       throw FileError(Text("abgebrochen"));
                     },
                     0666),
                 FileError);
  }
  EXPECT_EQ(listDataFolder(tmp.path()), std::vector<std::string>{"ARB2009.DAT"});
  // The next save keeps it by the hash taken as it was written, without reading it back.
  fileseam::Scoped count({FileOp::Read, 0, false, false, "ARB2009.DAT"});
  save(tmp.path(), {{"ARB2009.DAT", patternBytes(512, 9)}});
  EXPECT_EQ(fileseam::counted(), 0u);
  ASSERT_EQ(history.generations().size(), 2u);
  expectSoundAndApart(history, tmp.path(), "after content written in blocks");
}

// A generation described before hashes were recorded lists, and restores, as it did.
TEST(FolderHistory, AGenerationWithoutHashesIsRestoredAsBefore) {
  TempFolder tmp;
  save(tmp.path(), {{"SCHL2009.DAT", patternBytes(509, 1)}});
  save(tmp.path(), {{"SCHL2009.DAT", patternBytes(509, 2)}});
  const FolderHistory history(tmp.path());
  const std::string g = history.generations()[0].name;
  // As the first format wrote it.
  const std::string text =
      "schlagmerge stand 1\ntime\t2026-12-17 10:00:00\nyear\t2009\noccasion\tmerge\n"
      "kept\tSCHL2009.DAT\nEND\n";
  writeBytes(history.filePath(g, ".schlagmerge-stand"), Bytes(text.begin(), text.end()));

  const auto listed = history.generations();
  ASSERT_FALSE(listed[0].damaged()) << toUtf8(listed[0].damage);
  EXPECT_EQ(listed[0].kept, std::vector<std::string>{"SCHL2009.DAT"});
  EXPECT_TRUE(listed[0].hashes.empty());
  {
    FolderTransaction tx(tmp.path());
    stageRestore(tx, *planRestore(history, listed, 1));
    tx.commit();
  }
  EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), patternBytes(509, 1));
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
  // Verpaech.dat is saved again as it was: the restore leaves it alone.
  const Files second = {{"SCHL2009.DAT", patternBytes(509, 3)},
                        {"SCHL2009.bak", patternBytes(509, 4)},
                        {"Verpaech.dat", patternBytes(175, 2)}};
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
    // The older ones hold every name the damaged one held: restorable past it.
    EXPECT_TRUE(planRestore(history, listed, 3)) << c.name;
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
