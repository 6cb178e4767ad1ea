// Whose things in a data folder a run acts on: the decision by maker, kind and folder, and a
// settling or a history that meets something it may not use and leaves the folder as it was,
// naming it and its maker.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "file_seam.h"
#include "file_services.h"
#include "fixture_records.h"
#include "folder_restore.h"
#include "folder_transaction.h"
#include "folder_trust.h"
#include "forwarding_file_system.h"
#include "system_traits.h"
#include "temp_folder.h"

namespace {
using Type = sys::Status::Type;

constexpr std::uint32_t kOwner = 1000, kMember = 1001, kStranger = 1002, kRoot = 0;

TEST(FolderTrust, OnlyWhatItsMakerCouldHaveWrittenAnywayIsActedOn) {
  struct Case {
    const char* name;
    std::uint32_t runner;
    std::uint32_t maker;
    Type type;    // what the thing is
    Type wanted;  // what it should be
    bool sticky;
    bool otherDevice;
    Trust expected;
  };
  constexpr Type F = Type::Regular, D = Type::Folder;
  const Case cases[] = {
      {"the running user's own", kMember, kMember, F, F, false, false, Trust::Act},
      {"the owner's, met by a member", kMember, kOwner, F, F, false, false, Trust::Act},
      {"a member's who may write, met by the owner", kOwner, kMember, F, F, false, false,
       Trust::Act},
      {"a member's folder", kOwner, kMember, D, D, false, false, Trust::Act},
      {"a stranger's", kOwner, kStranger, F, F, false, false, Trust::Stranger},
      {"a stranger's folder, met by a member", kMember, kStranger, D, D, false, false,
       Trust::Stranger},
      {"root: root's own", kRoot, kRoot, F, F, false, false, Trust::Act},
      {"root: the owner's", kRoot, kOwner, F, F, false, false, Trust::Act},
      {"root: a member's who may write", kRoot, kMember, F, F, false, false, Trust::Stranger},
      {"sticky: a member's who may write", kOwner, kMember, F, F, true, false, Trust::Stranger},
      {"sticky: the owner's", kMember, kOwner, F, F, true, false, Trust::Act},
      {"sticky: the running user's own", kMember, kMember, F, F, true, false, Trust::Act},
      {"a link of the running user", kOwner, kOwner, Type::Symlink, F, false, false, Trust::Link},
      {"a link of root, met by root", kRoot, kRoot, Type::Symlink, D, false, false, Trust::Link},
      {"a folder where a file belongs", kOwner, kOwner, D, F, false, false, Trust::NotOurs},
      {"on another file system", kOwner, kOwner, D, D, false, true, Trust::Elsewhere},
      {"a file whose device differs (an overlay)", kOwner, kOwner, F, F, false, true, Trust::Act},
  };
  for (const Case& c : cases) {
    FolderFacts folder;
    folder.owner = kOwner;
    folder.device = 7;
    folder.sticky = c.sticky;
    folder.runner = c.runner;
    folder.mayWrite = [](std::uint32_t user) { return user == kMember || user == kOwner; };
    sys::Status thing;
    thing.type = c.type;
    thing.owner = c.maker;
    thing.device = c.otherDevice ? 8 : 7;
    EXPECT_EQ(trustOf(thing, c.wanted, folder), c.expected) << c.name;
  }
}

// Reports one name of the folder as made by a stranger, or as a link.
class Disguised : public ForwardingFileSystem {
 public:
  Disguised(std::string path, bool link) : path_(std::move(path)), link_(link) {}
  int lstat(const char* path, sys::Status& st) override {
    const int r = ForwardingFileSystem::lstat(path, st);
    if (r == 0 && path_ == path) {
      st.owner = kStrangerUid;
      if (link_) st.type = Type::Symlink;
    }
    return r;
  }
  static constexpr std::uint32_t kStrangerUid = 3999999;

 private:
  std::string path_;
  bool link_;
};

void save(const std::string& folder, std::uint8_t n) {
  FolderTransaction tx(folder);
  tx.keepHistory({2009, SaveOccasion::Merge});
  const Bytes bytes = patternBytes(9, n);
  tx.stageFile("SCHL2009.DAT", bytes.data(), bytes.size(), 0666);
  tx.commit();
}

std::map<std::string, Bytes> everything(const std::string& folder) {
  std::map<std::string, Bytes> all;
  for (const std::string& name : listFolder(folder)) {
    if (fileExists(folder + "/" + name)) all[name] = readBytes(folder + "/" + name);
  }
  const FolderHistory history(folder);
  for (const HistoryGeneration& g : history.generations())
    for (const std::string& name : g.kept)
      all[g.name + "/" + name] = readBytes(history.filePath(g.name, name));
  return all;
}

// A journal, the history folder or the generation it names, made by someone whose work this run
// may not carry on or a link: nothing is settled, the folder stays as it is, and the refusal
// names the thing and who made it. Found as ours again, the next run completes the save.
TEST(FolderTrust, ASettlingThatWouldUseSomethingNotOursRefusesAndChangesNothing) {
  SKIP_ON_WINDOWS("no owner numbers, and the trust of a reparse point is not decided there yet");
  struct Case {
    const char* name;
    std::string (*path)(const std::string& folder, const std::string& generation);
    bool link;
    const char* named;  // in the refusal
  };
  const Case cases[] = {
      {"a stranger's journal",
       [](const std::string& f, const std::string&) { return f + "/.schlagmerge.journal"; }, false,
       "3999999"},
      {"a journal that is a link",
       [](const std::string& f, const std::string&) { return f + "/.schlagmerge.journal"; }, true,
       "symbolische Verknüpfung"},
      {"a stranger's history",
       [](const std::string& f, const std::string&) { return f + "/.schlagmerge-verlauf"; }, false,
       "3999999"},
      {"a generation that is a link",
       [](const std::string& f, const std::string& g) { return f + "/.schlagmerge-verlauf/" + g; },
       true, "symbolische Verknüpfung"},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    save(tmp.path(), 1);
    save(tmp.path(), 2);
    // A save cut off once its replaced file was in the generation: its journal waits.
    {
      fileseam::Scoped fail({FileOp::Delete, 1, true, false, ".schlagmerge.journal"});
      EXPECT_THROW(save(tmp.path(), 3), FileError) << c.name;
    }
    ASSERT_TRUE(fileExists(tmp / ".schlagmerge.journal")) << c.name;
    const std::string newest = FolderHistory(tmp.path()).generations().front().name;
    const auto before = everything(tmp.path());
    {
      Disguised disguise(c.path(tmp.path(), newest), c.link);
      try {
        FolderTransaction next(tmp.path());
        ADD_FAILURE() << c.name << ": settled";
      } catch (const FolderHalfSaved& e) {
        EXPECT_NE(toUtf8(e.text()).find(c.named), std::string::npos)
            << c.name << ": " << toUtf8(e.text());
        EXPECT_NE(toUtf8(e.text()).find("bleibt unberührt"), std::string::npos) << c.name;
      }
    }
    EXPECT_EQ(everything(tmp.path()), before) << c.name;
    { FolderTransaction next(tmp.path()); }
    EXPECT_FALSE(fileExists(tmp / ".schlagmerge.journal")) << c.name;
    EXPECT_EQ(readBytes(tmp / "SCHL2009.DAT"), patternBytes(9, 3)) << c.name;
  }
}

// A generation someone made who may not write the folder's data is named with its maker and
// left alone: not restorable, never pruned, and no reason to refuse the older ones.
TEST(FolderTrust, AStrangersGenerationIsNamedAndBlocksNothingOlder) {
  SKIP_ON_WINDOWS("no owner numbers: every maker of a file there is one the folder lets write");
  TempFolder tmp;
  for (std::uint8_t n = 1; n <= 3; ++n) save(tmp.path(), n);
  const FolderHistory history(tmp.path());
  const std::string newest = history.generations().front().name;
  Disguised disguise(history.path() + "/" + newest, false);
  const auto listed = history.generations();
  ASSERT_GE(listed.size(), 2u);
  EXPECT_TRUE(listed[0].untrusted && listed[0].damaged());
  EXPECT_NE(toUtf8(listed[0].damage).find("3999999"), std::string::npos)
      << toUtf8(listed[0].damage);
  EXPECT_THROW(planRestore(history, listed, 1), DamagedGeneration);
  const auto plan = planRestore(history, listed, 2);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->items.size(), 1u);
  // Enough saves to prune every sound generation as old as it.
  for (std::uint8_t n = 4; n <= 14; ++n) save(tmp.path(), n);
  EXPECT_TRUE(std::filesystem::is_directory(history.path() + "/" + newest));
  EXPECT_EQ(history.generations().size(), FolderHistory::kKept + 1);
}

// Restoring past a damaged generation: every name an older sound one holds is known without
// it; a name only the damaged one held is not guessed.
TEST(FolderTrust, ADamagedGenerationBlocksOnlyWhatOnlyItKnows) {
  const auto generation = [](const char* name, std::vector<std::string> kept, bool damaged) {
    HistoryGeneration g;
    g.name = name;
    g.time = "2026-01-01 00:00:00";
    g.kept = std::move(kept);
    if (damaged) g.damage = Text("kaputt");
    return g;
  };
  struct Case {
    const char* name;
    std::vector<HistoryGeneration> generations;  // newest first
    std::size_t number;
    bool planned;
  };
  const Case cases[] = {
      {"the damaged one's names held by an older one",
       {generation("3", {"A"}, false), generation("2", {"A", "B"}, true),
        generation("1", {"A", "B"}, false)},
       3,
       true},
      {"a name only the damaged one held",
       {generation("3", {"A"}, false), generation("2", {"B"}, true), generation("1", {"A"}, false)},
       3,
       false},
      {"a damaged one with nothing known of it",
       {generation("3", {"A"}, false), generation("2", {}, true), generation("1", {"A"}, false)},
       3,
       true},
      {"the wanted one damaged",
       {generation("2", {"A"}, false), generation("1", {"A"}, true)},
       2,
       false},
      {"only newer than the damaged one",
       {generation("2", {"A"}, false), generation("1", {}, true)},
       1,
       true},
  };
  const FolderHistory history("/nirgends");
  for (const Case& c : cases) {
    bool planned = false;
    try {
      planned = planRestore(history, c.generations, c.number).has_value();
    } catch (const DamagedGeneration&) {
    }
    EXPECT_EQ(planned, c.planned) << c.name;
  }
}

}  // namespace
