// Power loss during a merge, replayed: the merge runs once on the in-memory file system, and
// after each of its calls that changes the tree or what is synced of it, every state that a crash
// at that moment may leave (see MemoryFileSystem::forEachCrashState) is taken. From each of them
// the next run goes on: the next transaction on each written folder (what any later load or save
// does first) must leave every folder all old or all new, backups included, with no temporary file;
// and a merge run again from the states at either end of each point must write the target whole.
// Once a crash can no longer take the save back it never can again, and a save the run reported can
// never be lost.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fixture_records.h"
#include "folder_lock.h"
#include "folder_restore.h"
#include "folder_transaction.h"
#include "memory_file_system.h"
#include "merge_check.h"
#include "merge_run.h"

namespace {

const char* const kDataFolders = "/d";
const char* const kSource1 = "/d/Quelle1";
const char* const kSource2 = "/d/Quelle2";

// Says Yes to every question.
class YesUser : public Interaction {
 public:
  BoxResult messageBox(BoxKind, const Text&, BoxButtons buttons, int) override {
    return buttons == BoxButtons::YesNo ? BoxResult::Yes : BoxResult::Ok;
  }
  void setCursor(CursorShape) override {}
};

std::string text(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
std::string records(const std::vector<Bytes>& list) {
  return text(concat(list));
}

struct Case {
  const char* name;
  std::string target;
  bool targetThere;  // holding an earlier merge and backups; otherwise made with its parents
  bool corrections;  // source 1 holds a duplicate field that the first load offers to remove
  // Earlier saves into the target, each kept as a generation of its history (kKept of them: the
  // run prunes the oldest).
  std::size_t generations = 0;
  bool restore = false;  // the run puts generation 1 of the target's history back
  // The earlier saves write the lease file as it was, so that a restore finds it in place.
  bool sameLease = false;
  // Generation 1 was put back before the run: the target's data are copies of kept content.
  bool restoredBefore = false;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

void build(MemoryFileSystem& fs, const Case& c) {
  fs.reset();
  fs.putFolder(kSource1);
  fs.putFolder(kSource2);
  fs.putFolder("/prog");
  std::vector<Bytes> fields1 = {makeSchlag({.index = 1, .name = "Nord", .betrNr = 1}),
                                makeSchlag({.index = 2, .name = "Sued", .betrNr = 2})};
  if (c.corrections) fields1.push_back(fields1[0]);
  const std::string s1 = kSource1, s2 = kSource2;
  fs.putFile(s1 + "/SCHL2009.DAT", records(fields1));
  fs.putFile(s1 + "/ARB2009.DAT", records({makeArbeit({.index = 1}), makeArbeit({.index = 2})}));
  fs.putFile(s1 + "/FLUR2009.DAT", records({makeFlur({.index = 1, .teilflaeche = 0})}));
  fs.putFile(s1 + "/Verpaech.dat", text(patternBytes(350, 4)));
  fs.putFile(s2 + "/SCHL2009.DAT",
             records({makeSchlag({.index = 1, .name = "West", .betrNr = 7})}));
  fs.putFile(s2 + "/ARB2009.DAT", records({makeArbeit({.index = 1, .seed = 9})}));
  fs.putFile(s2 + "/FLUR2009.DAT", records({makeFlur({.index = 1, .teilflaeche = 0, .seed = 8})}));
  fs.putFile(s2 + "/Verpaech.dat", text(patternBytes(175, 5)));
  if (!c.targetThere) return;
  const std::string t = c.target;
  fs.putFolder(t);
  fs.putFile(t + "/SCHL2009.DAT", records({makeSchlag({.index = 9, .seed = 50})}));
  fs.putFile(t + "/ARB2009.DAT", records({makeArbeit({.index = 9, .seed = 51})}));
  fs.putFile(t + "/FLUR2009.DAT", records({makeFlur({.index = 9, .seed = 52})}));
  fs.putFile(t + "/Verpaech.dat", text(patternBytes(175, 53)));
  // The backups of the merge before, each unlike the file it was made from.
  fs.putFile(t + "/SCHL2009.bak", records({makeSchlag({.index = 8, .seed = 60})}));
  fs.putFile(t + "/ARB2009.bak", records({makeArbeit({.index = 8, .seed = 61})}));
  fs.putFile(t + "/FLUR2009.bak", records({makeFlur({.index = 8, .seed = 62})}));
  fs.putFile(t + "/Verpaech.bak", text(patternBytes(175, 63)));
  // Another year, which no save of 2009 touches.
  fs.putFile(t + "/SCHL2008.DAT", records({makeSchlag({.index = 3, .seed = 64})}));
}

// A save of the target's files with one record changed, as an earlier run of ours made it.
void earlierSave(const Case& c, std::size_t n) {
  FolderTransaction tx(c.target);
  tx.keepHistory({2009, SaveOccasion::Merge});
  const std::string data =
      text(patternBytes(175, static_cast<std::uint8_t>(c.sameLease ? 100 : 100 + n)));
  tx.stageFile("Verpaech.dat", data.data(), data.size(), 0666);
  const Bytes fields = makeSchlag({.index = 9, .seed = static_cast<std::uint8_t>(70 + n)});
  tx.stageFile("SCHL2009.DAT", fields.data(), fields.size(), 0666);
  tx.commit();
}

void restoreNewest(const Case& c) {
  const FolderHistory history(c.target);
  FolderTransaction tx(c.target);
  stageRestore(tx, *planRestore(history, history.generations(), 1));
  tx.commit();
}

MergeResult merge(const Case& c) {
  YesUser user;
  ProgramRun program("/prog/schlagmerge", user, RegionalSettings{}, [] { return std::tm{}; });
  return runMerge(program, {kSource1, kSource2, c.target, 2009}, [](const Text&) {});
}

using Snapshot = MemoryFileSystem::Snapshot;

// Every name below a folder with what it holds, for telling crash states apart.
void describe(const MemoryFileSystem& fs, const std::string& folder, std::string& out) {
  const auto names = fs.snapshot(folder);
  if (!names) return;
  for (const auto& [name, content] : *names) {
    out += folder + "/" + name + "\n" + content + "\n";
    if (content == "D") describe(fs, folder + "/" + name, out);
  }
}

// Where a crash left a written folder once the next run is through with it.
enum class Outcome { Old, New };

// How a folder differs from its old and its new state: the names that hold neither, and which
// hold the old and which the new.
std::string difference(const std::optional<Snapshot>& now, const std::optional<Snapshot>& old,
                       const std::optional<Snapshot>& fresh) {
  std::set<std::string> names;
  for (const auto* s : {&now, &old, &fresh})
    if (*s)
      for (const auto& entry : **s) names.insert(entry.first);
  const auto at = [](const std::optional<Snapshot>& s, const std::string& name) {
    const auto it = s ? s->find(name) : Snapshot::const_iterator();
    return s && it != s->end() ? std::optional<std::string>(it->second) : std::nullopt;
  };
  std::string neither, asOld, asNew;
  for (const std::string& name : names) {
    const auto n = at(now, name), o = at(old, name), f = at(fresh, name);
    if (o == f) continue;
    if (n == o)
      asOld += " " + name;
    else if (n == f)
      asNew += " " + name;
    else
      neither += " " + name + (n ? " (" + std::to_string(n->size() - 1) + " bytes)" : " (none)");
  }
  return " neither:" + neither + "; old:" + asOld + "; new:" + asNew;
}

// What each crash state leaves under the data folders.
std::set<std::string> crashStates(const MemoryFileSystem& fs, std::uint64_t& count) {
  std::set<std::string> states;
  count = fs.forEachCrashState(kDataFolders, [&](std::unique_ptr<MemoryFileSystem> tree) {
    std::string out;
    describe(*tree, kDataFolders, out);
    states.insert(out);
    // Outside the folder asked about, what is seen now stays.
    EXPECT_FALSE(tree->contents("/outside"));
  });
  return states;
}

void syncFolder(MemoryFileSystem& fs, const char* folder) {
  const int fd = fs.open(folder, O_RDONLY | O_DIRECTORY, 0);
  fs.fsync(fd);
  fs.close(fd);
}

// The model the replay stands on: a crash keeps what was synced and may lose the rest, a file's
// bytes and each change to a folder's names on their own, but each name's changes in order.
TEST(CrashModel, KeepsWhatWasSyncedAndMayLoseTheRest) {
  MemoryFileSystem fs;
  fs.putFile("/outside", "x");
  fs.putFolder("/d/a");
  fs.putFile("/d/a/old", "old");
  const int fd = fs.open("/d/a/new", O_WRONLY | O_CREAT, 0644);
  fs.write(fd, "new", 3);
  fs.rename("/d/a/old", "/d/a/moved");
  fs.mkdir("/d/b", 0777);
  fs.unlink("/outside");
  // /d: b or not; /d/a: the new name and the rename, each or not; the new file's bytes or none.
  std::uint64_t count = 0;
  const std::set<std::string> states = crashStates(fs, count);
  EXPECT_EQ(count, 2u * 4u * 2u);
  EXPECT_EQ(states.size(), 2u * (1u + 2u + 1u + 2u));
  for (const char* state :
       {"/d/a\nD\n/d/a/old\nFold\n", "/d/a\nD\n/d/a/moved\nFold\n/d/a/new\nF\n/d/b\nD\n",
        "/d/a\nD\n/d/a/new\nFnew\n/d/a/old\nFold\n", "/d/a\nD\n/d/a/moved\nFold\n/d/b\nD\n"})
    EXPECT_EQ(states.count(state), 1u) << state;

  // Synced, nothing can be lost any more.
  fs.fsync(fd);
  fs.close(fd);
  syncFolder(fs, "/d");
  syncFolder(fs, "/d/a");
  EXPECT_EQ(crashStates(fs, count),
            std::set<std::string>{"/d/a\nD\n/d/a/moved\nFold\n/d/a/new\nFnew\n/d/b\nD\n"});
  EXPECT_EQ(count, 1u);
}

TEST(CrashModel, KeepsTheChangesOfOneNameInOrder) {
  MemoryFileSystem fs;
  fs.putFolder("/d");
  fs.putFile("/d/x", "old");
  const int fd = fs.open("/d/t", O_WRONLY | O_CREAT, 0644);
  fs.write(fd, "new", 3);
  fs.fsync(fd);
  fs.close(fd);
  fs.rename("/d/t", "/d/x");
  fs.unlink("/d/x");
  // The rename is kept only with the name it renames, the removal only after the rename.
  std::uint64_t count = 0;
  EXPECT_EQ(
      crashStates(fs, count),
      (std::set<std::string>{"/d/x\nFold\n", "/d/t\nFnew\n/d/x\nFold\n", "/d/x\nFnew\n", ""}));
  EXPECT_EQ(count, 4u);
}

class CrashReplay : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { sys::install(&fs_); }
  void TearDown() override { sys::install(nullptr); }

  // Runs the merge, taking every crash state after each change.
  void record() {
    const Case& c = GetParam();
    build(fs_, c);
    for (std::size_t n = 0; n < c.generations; ++n) earlierSave(c, n);
    if (c.restoredBefore) restoreNewest(c);
    // What the earlier saves did is on the disk.
    MemoryFileSystem synced;
    fs_.copyTo(synced);
    synced.copyTo(fs_);
    before_ = FolderStates::take(fs_, names_);
    earlier_ = FolderHistory(c.target).generations();
    for (const auto& [name, content] : before_.folders[2].value_or(Snapshot()))
      if (content[0] == 'F' && name[0] != '.') replaced_.insert(content);
    for (const Snapshot& g : before_.history[2])
      for (const auto& entry : g) replaced_.insert(entry.second);
    fs_.onChange([this] {
      std::vector<std::size_t> states;
      fs_.forEachCrashState(kDataFolders, [&](std::unique_ptr<MemoryFileSystem> tree) {
        std::string key;
        describe(*tree, kDataFolders, key);
        const auto [it, fresh] = imageOf_.emplace(key, images_.size());
        if (fresh) images_.push_back(std::move(tree));
        states.push_back(it->second);
      });
      // Calls that changed nothing under the data folders (the log's) add no crash point.
      if (points_.empty() || points_.back() != states) points_.push_back(states);
    });
    if (c.restore) {
      restoreNewest(c);
      fs_.onChange(nullptr);
    } else {
      const MergeResult result = merge(c);
      fs_.onChange(nullptr);
      ASSERT_EQ(result.end, MergeEnd::Written);
    }
    after_ = FolderStates::take(fs_, names_);
  }

  // The next transaction on each written folder, from crash image i.
  std::pair<Outcome, Outcome> completeFrom(std::size_t i) {
    MemoryFileSystem fs;
    images_[i]->copyTo(fs);
    sys::install(&fs);
    for (const std::string& folder : {names_[0], names_[2]}) {
      if (!fs.snapshot(folder)) continue;
      try {
        FolderTransaction next(folder);
      } catch (const FileError& e) {
        ADD_FAILURE() << "crash state " << i << ": " << folder << ": " << toUtf8(e.text());
      }
    }
    checkHistory(fs, i);
    sys::install(&fs_);
    const FolderStates now = FolderStates::take(fs, names_);
    // A reader's lock file outlives a crash; it holds nothing, and the next reader removes it.
    std::optional<Snapshot> source2 = now.folders[1];
    if (source2) source2->erase(FolderLock::kLockName);
    EXPECT_EQ(source2, before_.folders[1]) << "crash state " << i;
    return {outcomeOf(now.folders[0], before_.folders[0], after_.folders[0], i),
            outcomeOf(now.folders[2], before_.folders[2], after_.folders[2], i)};
  }

  Outcome outcomeOf(const std::optional<Snapshot>& now, const std::optional<Snapshot>& old,
                    const std::optional<Snapshot>& fresh, std::size_t i) {
    if (now == fresh) return Outcome::New;
    // A target made for the save may stay behind empty.
    if (now == old || (!old && now == Snapshot())) return Outcome::Old;
    ADD_FAILURE() << "crash state " << i << ": neither old nor new:" << difference(now, old, fresh)
                  << "\n";
    return Outcome::Old;
  }

  // Every generation the target's history held before is listed and sound (the oldest may
  // have been pruned), each of them can be planned for a restore, and no content the run
  // replaced is lost: each is in the folder or in a sound generation.
  void checkHistory(MemoryFileSystem& fs, std::size_t i) {
    const std::string& target = names_[2];
    if (!fs.snapshot(target)) return;
    const FolderHistory history(target);
    std::vector<HistoryGeneration> now;
    try {
      now = history.generations();
    } catch (const FileError& e) {
      ADD_FAILURE() << "crash state " << i << ": history: " << toUtf8(e.text());
      return;
    }
    std::set<std::string> names, kept;
    for (std::size_t n = 0; n < now.size(); ++n) {
      const HistoryGeneration& g = now[n];
      EXPECT_FALSE(g.damaged()) << "crash state " << i << ": " << g.name << " " << toUtf8(g.damage);
      names.insert(g.name);
      try {
        EXPECT_TRUE(planRestore(history, now, n + 1)) << "crash state " << i;
      } catch (const FileError& e) {
        ADD_FAILURE() << "crash state " << i << ": " << toUtf8(e.text());
      }
      for (const std::string& name : g.kept)
        if (const auto content = fs.contents(history.filePath(g.name, name)))
          kept.insert("F" + *content);
    }
    const bool pruned = earlier_.size() >= FolderHistory::kKept;
    for (std::size_t n = 0; n < earlier_.size(); ++n)
      EXPECT_TRUE(names.count(earlier_[n].name) == 1 || (pruned && n + 1 == earlier_.size()))
          << "crash state " << i << ": generation " << earlier_[n].name << " lost";
    for (const auto& [name, content] : fs.snapshot(target).value_or(Snapshot()))
      kept.insert(content);
    std::size_t lost = 0;
    for (const std::string& content : replaced_) lost += kept.count(content) == 0;
    // Only what the pruned generation alone held may go.
    std::size_t prunedOnly = 0;
    if (pruned)
      for (const auto& entry : before_.history[2].back())
        prunedOnly += kept.count(entry.second) == 0;
    EXPECT_LE(lost, prunedOnly) << "crash state " << i << ": replaced content lost";
  }

  // A merge run again from crash image i writes the target whole, every backup still there.
  void mergeAgainFrom(std::size_t i) {
    MemoryFileSystem fs;
    images_[i]->copyTo(fs);
    sys::install(&fs);
    const MergeResult again = merge(GetParam());
    sys::install(&fs_);
    EXPECT_EQ(again.end, MergeEnd::Written) << "crash state " << i;
    const FolderStates now = FolderStates::take(fs, names_);
    for (const char* name : {"SCHL2009.DAT", "ARB2009.DAT", "FLUR2009.DAT", "Verpaech.dat"})
      EXPECT_EQ(now.files[2].at(name), after_.files[2].at(name)) << "crash state " << i << name;
    ASSERT_TRUE(now.folders[2]) << "crash state " << i;
    for (const auto& [name, content] : *now.folders[2])
      EXPECT_NE(name[0], '.') << "crash state " << i << ": left behind: " << name;
    for (const auto& [name, content] : *after_.folders[2])
      EXPECT_EQ(now.folders[2]->count(name), 1u) << "crash state " << i << ": lost " << name;
  }

  MemoryFileSystem fs_;
  std::string names_[3] = {kSource1, kSource2, GetParam().target};
  FolderStates before_, after_;
  std::vector<std::unique_ptr<MemoryFileSystem>> images_;  // each crash state once
  std::map<std::string, std::size_t> imageOf_;
  std::vector<HistoryGeneration> earlier_;  // the target's history before the run
  std::set<std::string> replaced_;          // every content of the target and its history then
  std::vector<std::vector<std::size_t>> points_;  // per crash point, its states' images
};

TEST_P(CrashReplay, EveryCrashStateEndsAllOldOrAllNew) {
  record();
  if (HasFatalFailure()) return;
  std::vector<std::pair<Outcome, Outcome>> outcomes;
  for (std::size_t i = 0; i < images_.size(); ++i) outcomes.push_back(completeFrom(i));
  // A whole merge again from every state would cost minutes under the sanitizers; at each crash
  // point it starts from the two ends: everything kept (most left over for it to find) and
  // everything unsynced lost.
  std::set<std::size_t> again;
  if (!GetParam().restore)
    for (const auto& states : points_) again.insert({states.front(), states.back()});
  for (const std::size_t i : again) mergeAgainFrom(i);
  // Once every crash state ends new, every later one does: the save is bound to complete from
  // then on, and it is bound before the run says that it saved.
  bool bound[2] = {false, false};
  std::size_t pairs = 0;
  for (std::size_t p = 0; p < points_.size(); ++p) {
    for (const int folder : {0, 1}) {
      bool allNew = true;
      for (const std::size_t i : points_[p]) {
        const Outcome o = folder == 0 ? outcomes[i].first : outcomes[i].second;
        allNew = allNew && o == Outcome::New;
        EXPECT_TRUE(!bound[folder] || o == Outcome::New)
            << "crash point " << p << ": crash state " << i << " takes back the save of "
            << names_[folder == 0 ? 0 : 2];
      }
      bound[folder] = bound[folder] || allNew;
    }
    pairs += points_[p].size();
  }
  EXPECT_TRUE(bound[1]) << "a crash right after the run may still lose the target";
  std::printf(
      "[ crashes   ] %zu crash points, %zu crash states (%zu different) replayed, %zu merged "
      "again\n",
      points_.size(), pairs, images_.size(), again.size());
}

INSTANTIATE_TEST_SUITE_P(
    Merges, CrashReplay,
    ::testing::Values(Case{"IntoEarlierMergeWithBackups", "/d/Ziel", true, false},
                      Case{"SavingSource1CorrectionsFirst", "/d/Ziel", true, true},
                      Case{"IntoNewFolders", "/d/neu/2009/Ziel", false, false},
                      // The history full: making a generation, taking the files into it and
                      // pruning the oldest.
                      Case{"IntoAFullHistory", "/d/Ziel", true, false, FolderHistory::kKept},
                      Case{"RestoringTheNewestGeneration", "/d/Ziel", true, false, 2, true},
                      // The restore writes only the file that differs.
                      Case{"RestoringWhatIsPartlyThere", "/d/Ziel", true, false, 2, true, true},
                      // Replaced files whose content the history keeps already: each becomes
                      // another name of it, and so do their backups.
                      Case{"IntoARestoredFolder", "/d/Ziel", true, false, 2, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
