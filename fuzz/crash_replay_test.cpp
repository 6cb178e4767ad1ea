// Power loss during a merge, replayed: the merge runs once on the in-memory file system, and
// after each of its calls that changes the tree or what is synced of it, every state that a crash
// at that moment may leave (see MemoryFileSystem::crash) is taken. From each of them the next run
// goes on: the next transaction on each written folder (what any later load or save does first)
// must leave every folder all old or all new, backups included, with no temporary file; and a
// merge run again from there must write the target whole. Once a crash can no longer take the
// save back it never can again, and a save the run reported can never be lost.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fixture_records.h"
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
};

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
  fs.putFile(s2 + "/SCHL2009.DAT", records({makeSchlag({.index = 1, .name = "West", .betrNr = 7})}));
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

// The names of a folder that differ from both the old and the new state, with what they hold.
std::string difference(const std::optional<Snapshot>& now, const std::optional<Snapshot>& old,
                       const std::optional<Snapshot>& fresh) {
  std::set<std::string> names;
  for (const auto* s : {&now, &old, &fresh})
    if (*s)
      for (const auto& entry : **s) names.insert(entry.first);
  const auto at = [](const std::optional<Snapshot>& s, const std::string& name) {
    if (!s) return std::string("(no folder)");
    const auto it = s->find(name);
    return it == s->end() ? std::string("(none)") : it->second.substr(0, 1) + " of " +
                                                        std::to_string(it->second.size() - 1);
  };
  std::string out;
  for (const std::string& name : names)
    if (at(now, name) != at(old, name) && at(now, name) != at(fresh, name))
      out += " " + name + ": " + at(now, name) + ", was " + at(old, name) + ", written " +
             at(fresh, name) + ";";
  return out.empty() ? " mixed: some names old, others new" : out;
}

std::string crashed(const MemoryFileSystem& fs, std::uint64_t state) {
  MemoryFileSystem image;
  fs.crash(kDataFolders, state, image);
  std::string out;
  describe(image, kDataFolders, out);
  return out;
}

// The model the replay stands on: a crash keeps what was synced and may lose the rest, a file's
// bytes and a folder's names each on their own.
TEST(CrashModel, KeepsWhatWasSyncedAndMayLoseTheRest) {
  MemoryFileSystem fs;
  fs.putFile("/outside", "x");
  fs.putFolder("/d/a");
  fs.putFile("/d/a/old", "old");
  const std::string synced = "/d/a\nD\n/d/a/old\nFold\n";
  const int fd = fs.open("/d/a/new", O_WRONLY | O_CREAT, 0644);
  fs.write(fd, "new", 3);
  fs.rename("/d/a/old", "/d/a/moved");
  fs.mkdir("/d/b", 0777);
  fs.unlink("/outside");
  // In the order found: /d (the new name b), /d/a (its names), /d/a/new (its bytes).
  ASSERT_EQ(fs.unsyncedNodes(kDataFolders), 3u);
  EXPECT_EQ(crashed(fs, 0), "/d/a\nD\n/d/a/moved\nFold\n/d/a/new\nFnew\n/d/b\nD\n");
  EXPECT_EQ(crashed(fs, 1), "/d/a\nD\n/d/a/moved\nFold\n/d/a/new\nFnew\n");
  EXPECT_EQ(crashed(fs, 2 | 4), "/d/a\nD\n/d/a/old\nFold\n/d/b\nD\n");
  EXPECT_EQ(crashed(fs, 4), "/d/a\nD\n/d/a/moved\nFold\n/d/a/new\nF\n/d/b\nD\n");
  EXPECT_EQ(crashed(fs, 7), synced);
  // Outside the folder asked about, what is seen now stays.
  MemoryFileSystem image;
  fs.crash(kDataFolders, 7, image);
  EXPECT_FALSE(image.contents("/outside"));

  // Synced, nothing can be lost any more.
  fs.fsync(fd);
  fs.close(fd);
  for (const char* folder : {"/d", "/d/a"}) {
    const int dir = fs.open(folder, O_RDONLY | O_DIRECTORY, 0);
    fs.fsync(dir);
    fs.close(dir);
  }
  EXPECT_EQ(fs.unsyncedNodes(kDataFolders), 0u);
  EXPECT_EQ(crashed(fs, 0), "/d/a\nD\n/d/a/moved\nFold\n/d/a/new\nFnew\n/d/b\nD\n");
}

class CrashReplay : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { posix::install(&fs_); }
  void TearDown() override { posix::install(nullptr); }

  const std::string (&names() const)[3] { return names_; }

  // Runs the merge, taking every crash state after each change.
  void record() {
    const Case& c = GetParam();
    build(fs_, c);
    before_ = FolderStates::take(fs_, names_);
    fs_.onChange([this] {
      const std::size_t n = fs_.unsyncedNodes(kDataFolders);
      ASSERT_LE(n, 16u) << "too many crash states to enumerate";
      std::vector<std::size_t> states;
      for (std::uint64_t state = 0; state < (std::uint64_t{1} << n); ++state) {
        auto image = std::make_unique<MemoryFileSystem>();
        fs_.crash(kDataFolders, state, *image);
        std::string key;
        describe(*image, kDataFolders, key);
        const auto [it, fresh] = imageOf_.emplace(key, images_.size());
        if (fresh) images_.push_back(std::move(image));
        states.push_back(it->second);
      }
      // Calls that changed nothing under the data folders (the log's) add no crash point.
      if (points_.empty() || points_.back() != states) points_.push_back(states);
    });
    const MergeResult result = merge(c);
    fs_.onChange(nullptr);
    ASSERT_EQ(result.end, MergeEnd::Written);
    after_ = FolderStates::take(fs_, names_);
  }

  // The next transaction on each written folder, from crash image i.
  std::pair<Outcome, Outcome> completeFrom(std::size_t i) {
    MemoryFileSystem fs;
    images_[i]->crash("/", 0, fs);
    posix::install(&fs);
    for (const std::string& folder : {names_[0], names_[2]}) {
      if (!fs.snapshot(folder)) continue;
      try {
        FolderTransaction next(folder);
      } catch (const FileError& e) {
        ADD_FAILURE() << "crash state " << i << ": " << folder << ": " << toUtf8(e.text());
      }
    }
    posix::install(&fs_);
    const FolderStates now = FolderStates::take(fs, names_);
    EXPECT_EQ(now.folders[1], before_.folders[1]) << "crash state " << i;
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

  // A merge run again from crash image i writes the target whole, every backup still there.
  void mergeAgainFrom(std::size_t i) {
    MemoryFileSystem fs;
    images_[i]->crash("/", 0, fs);
    posix::install(&fs);
    const MergeResult again = merge(GetParam());
    posix::install(&fs_);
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
  std::vector<std::vector<std::size_t>> points_;  // per crash point, its states' images
};

TEST_P(CrashReplay, EveryCrashStateEndsAllOldOrAllNew) {
  record();
  if (HasFatalFailure()) return;
  std::vector<std::pair<Outcome, Outcome>> outcomes;
  for (std::size_t i = 0; i < images_.size(); ++i) {
    outcomes.push_back(completeFrom(i));
    mergeAgainFrom(i);
  }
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
  std::printf("[ crashes   ] %zu crash points, %zu crash states (%zu different) replayed\n",
              points_.size(), pairs, images_.size());
}

INSTANTIATE_TEST_SUITE_P(
    Merges, CrashReplay,
    ::testing::Values(Case{"IntoEarlierMergeWithBackups", "/d/Ziel", true, false},
                      Case{"SavingSource1CorrectionsFirst", "/d/Ziel", true, true},
                      Case{"IntoNewFolders", "/d/neu/2009/Ziel", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
