// Makes the Nth file operation fail, for every N a run performs, once (transient) and from then
// on (persistent), or asks the run to stop there, and checks what a user relies on: sources
// unchanged (or corrected whole), the target as it was unless the run wrote it whole or said the
// next run completes it, and after that next run every folder all old or all new, backups
// included, with no temporary file.
#include <gtest/gtest.h>

#include <map>

#include "cp1252.h"
#include "file_seam.h"
#include "file_services.h"
#include "fixture_records.h"
#include "folder_transaction.h"
#include "forwarding_file_system.h"
#include "merge_run.h"
#include "stop_request.h"
#include "temp_folder.h"

namespace {

// Says Yes to every question and OK to every message, recording them.
class YesUser : public Interaction {
 public:
  BoxResult messageBox(BoxKind, const Text& text, BoxButtons buttons, int) override {
    texts.push_back(toUtf8(text));
    return buttons == BoxButtons::YesNo ? BoxResult::Yes : BoxResult::Ok;
  }
  void setCursor(CursorShape) override {}
  std::vector<std::string> texts;
};

using Snapshot = std::map<std::string, Bytes>;

// Right after a failed run (untidy), what it left for the next one may still be there.
Snapshot snapshot(const std::string& folder, bool untidy = false) {
  Snapshot s;
  for (const auto& name : listDataFolder(folder, untidy)) s[name] = readBytes(folder + "/" + name);
  return s;
}

struct Folders {
  TempFolder tmp;
  std::string s1 = tmp / "Quelle1", s2 = tmp / "Quelle2", target = tmp / "Ziel";
  Folders(bool defects) {
    for (const auto& f : {s1, s2, target}) createFolder(f);
    std::vector<Bytes> fields1 = {makeSchlag({.index = 1, .name = "Nord", .betrNr = 1}),
                                  makeSchlag({.index = 2, .name = "Sued", .betrNr = 2})};
    if (defects) fields1.push_back(fields1[0]);  // a duplicate the first load offers to remove
    writeRecords(s1 + "/SCHL2009.DAT", fields1);
    writeRecords(s1 + "/ARB2009.DAT", {makeArbeit({.index = 1}), makeArbeit({.index = 2})});
    writeRecords(s1 + "/FLUR2009.DAT", {makeFlur({.index = 1, .teilflaeche = 0})});
    writeBytes(s1 + "/Verpaech.dat", patternBytes(350, 4));
    writeRecords(s2 + "/SCHL2009.DAT", {makeSchlag({.index = 1, .name = "West", .betrNr = 7})});
    writeRecords(s2 + "/ARB2009.DAT", {makeArbeit({.index = 1, .seed = 9})});
    writeRecords(s2 + "/FLUR2009.DAT", {makeFlur({.index = 1, .teilflaeche = 0, .seed = 8})});
    writeBytes(s2 + "/Verpaech.dat", patternBytes(175, 5));
    // The target holds an earlier merge, so every file is backed up and replaced.
    writeRecords(target + "/SCHL2009.DAT", {makeSchlag({.index = 9, .seed = 50})});
    writeRecords(target + "/ARB2009.DAT", {makeArbeit({.index = 9, .seed = 51})});
    writeRecords(target + "/FLUR2009.DAT", {makeFlur({.index = 9, .seed = 52})});
    writeBytes(target + "/Verpaech.dat", patternBytes(175, 53));
  }
};

struct Outcome {
  MergeResult result;
  std::vector<std::string> protocol;
  std::vector<std::string> boxes;
};

Outcome merge(Folders& f) {
  YesUser user;
  ProgramRun run(f.tmp / "prog", user, RegionalSettings{});
  Outcome o;
  const MergeInput in{f.s1, f.s2, f.target, 2009};
  o.result = runMerge(run, in, [&](const Text& line) { o.protocol.push_back(toUtf8(line)); });
  o.boxes = user.texts;
  return o;
}

void walk(const std::string& aimedAt, bool defects) {
  Snapshot cleanTarget, cleanSource1, before;
  Outcome clean;
  {
    Folders f(defects);
    before = snapshot(f.target);
    clean = merge(f);
    ASSERT_EQ(clean.result.end, MergeEnd::Written);
    cleanTarget = snapshot(f.target);
    cleanSource1 = snapshot(f.s1);
  }
  int walked = 0;
  for (const bool persistent : {false, true}) {
    for (std::uint64_t n = 1;; ++n) {
      Folders f(defects);
      const Snapshot source1 = snapshot(f.s1), source2 = snapshot(f.s2);
      fileseam::arm({std::nullopt, n, persistent, false, aimedAt});
      const Outcome o = merge(f);
      const bool injected = fileseam::injected();
      fileseam::disarm();
      if (!injected) break;
      ++walked;
      const std::string at = (persistent ? "persistent n=" : "transient n=") + std::to_string(n);

      const bool interrupted =
          !o.protocol.empty() && o.protocol.back().rfind("!!! Speichern unterbrochen", 0) == 0;
      // Until the next run, the target is exactly as it was unless the run wrote it whole, or
      // said that the next run completes it.
      if (o.result.end == MergeEnd::Written) {
        // Everything is in place; a journal whose removal failed finds nothing left to do.
        Snapshot written = snapshot(f.target, true);
        written.erase(FolderTransaction::kJournalName);
        EXPECT_EQ(written, cleanTarget) << at;
      } else if (!interrupted) {
        EXPECT_EQ(snapshot(f.target, true), before) << at;
      }

      // The next run into each folder completes an interrupted save and tidies up; then every
      // folder is all old or all new, backups included.
      { FolderTransaction next(f.target); }
      { FolderTransaction next(f.s1); }
      const Snapshot target = snapshot(f.target), s1 = snapshot(f.s1);
      EXPECT_TRUE(target == before || target == cleanTarget) << at;
      EXPECT_TRUE(s1 == source1 || (defects && s1 == cleanSource1)) << at;
      EXPECT_EQ(snapshot(f.s2), source2) << at;
      if (o.result.end == MergeEnd::Written) {
        EXPECT_EQ(target, cleanTarget) << at;
      }
    }
  }
  std::printf("[ walked    ] %d fault points (%s)\n", walked,
              aimedAt.empty() ? "every file" : aimedAt.c_str());
  EXPECT_GT(walked, 0);
}

TEST(MergeFaultWalk, EveryFileOperationOfAMerge) {
  walk("", false);
}

TEST(MergeFaultWalk, EveryFileOperationOfAMergeThatSavesCorrections) {
  walk("", true);
}

TEST(MergeFaultWalk, EveryOperationOnTheLogFolder) {
  walk("/Log", false);
}

// A stop request (Ctrl+C, a signal) at every file call of a merge that also saves corrections
// into source 1: before a save's journal the run ends with its closing line and leaves that
// folder exactly as it was (no staged file, no lock file); after it that save is completed. So
// the target is as it was or written whole, and source 1 as it was or corrected whole.
TEST(MergeFaultWalk, AStopRequestAtEveryFileCall) {
  Snapshot before, cleanTarget, cleanSource1;
  {
    Folders f(true);
    before = snapshot(f.target);
    ASSERT_EQ(merge(f).result.end, MergeEnd::Written);
    cleanTarget = snapshot(f.target);
    cleanSource1 = snapshot(f.s1);
  }
  int stops = 0, completions = 0;
  for (std::uint64_t n = 1;; ++n) {
    Folders f(true);
    const Snapshot source1 = snapshot(f.s1), source2 = snapshot(f.s2);
    YesUser user;
    ProgramRun run(f.tmp / "prog", user, RegionalSettings{});
    std::vector<std::string> protocol;
    MergeResult result;
    bool stopped = false, requested = false;
    {
      StopAtCall stopAt(n);
      try {
        result = runMerge(run, {f.s1, f.s2, f.target, 2009},
                          [&](const Text& line) { protocol.push_back(toUtf8(line)); });
      } catch (const Stopped&) {
        stopped = true;
      }
      requested = stoprequest::pending() != 0;
    }
    stoprequest::clear();
    if (!requested) break;
    const std::string at = "stop at call " + std::to_string(n);
    if (stopped) {
      ++stops;
      EXPECT_EQ(protocol.back(), "Abgebrochen: nichts gespeichert") << at;
      EXPECT_EQ(snapshot(f.target), before) << at;
    } else {
      ++completions;
      EXPECT_EQ(result.end, MergeEnd::Written) << at;
      EXPECT_EQ(snapshot(f.target), cleanTarget) << at;
    }
    const Snapshot s1 = snapshot(f.s1);
    EXPECT_TRUE(s1 == source1 || s1 == cleanSource1) << at;
    EXPECT_EQ(snapshot(f.s2), source2) << at;
  }
  std::printf("[ walked    ] %d stops, %d completed merges\n", stops, completions);
  EXPECT_GT(stops, 100);
  EXPECT_GT(completions, 0);
}

}  // namespace
