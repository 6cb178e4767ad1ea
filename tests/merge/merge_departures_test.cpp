// Where the run protects the user's data beyond what the window's original behaviour did:
// empty folder texts, indices that no longer fit, failed writes, an interrupted or locked target,
// the same folder twice, the lease file's backup and an unreadable source lease file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cp1252.h"
#include "file_seam.h"
#include "folder_transaction.h"
#include "merge_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(MergeTest, AnEmptyFolderTextIsRefusedBeforeAnythingIsRead) {
  writeSource(q1, {{field(1, 0, "A", 1)}});
  writeSource(q2, {{field(1, 0, "B", 2)}});
  struct Case {
    std::string MergeInput::*folder;
    const char* box;
  };
  for (const Case& c : {Case{&MergeInput::folder1, "Für Quelle 1 ist kein Ordner angegeben."},
                        Case{&MergeInput::folder2, "Für Quelle 2 ist kein Ordner angegeben."},
                        Case{&MergeInput::target, "Für das Ziel ist kein Ordner angegeben."}}) {
    MergeInput in = input();
    in.*c.folder = "";
    ui.boxes.clear();
    protocol.clear();
    ui.answerOk();

    const MergeResult r = merge(in);

    EXPECT_EQ(r.end, MergeEnd::Refused);
    ASSERT_EQ(ui.texts(), Lines{c.box});
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(protocol, Lines{"Zielordner nicht geschrieben: Ordner nicht angegeben"});
    EXPECT_TRUE(program->fieldData().DataPath.empty());
    EXPECT_TRUE(listFolder(ziel).empty());
  }
}

// Source 1's largest index is the offset; any record of source 2 whose index would leave its
// field's range stops the run before the target is touched.
struct OverflowCase {
  const char* name;
  std::int16_t largest1;
  std::int16_t field2;
  std::optional<std::uint16_t> work2;
  std::optional<std::int16_t> part2;
  bool fits;
};
void PrintTo(const OverflowCase& c, std::ostream* os) {
  *os << c.name;
}

class MergeOverflowTest : public MergeTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(MergeOverflowTest, RefusesIndicesThatLeaveTheirRangeAfterTheShift) {
  const OverflowCase& c = GetParam();
  writeSource(q1, {{field(1, 0, "A", 1), field(c.largest1, 0, "B", 2)}});
  SourceData s2{{field(-7, 0, "C", 3), field(c.field2, 0, "D", 4)}};
  if (c.work2) s2.works.push_back(work(*c.work2));
  if (c.part2) s2.parts.push_back(part(*c.part2));
  writeSource(q2, s2);
  writeBytes(file(ziel, "Verpaech.dat"), patternBytes(175, 9));
  const Snapshot before = snapshot(ziel);
  if (!c.fits) ui.answerOk();

  const MergeResult r = merge();

  if (c.fits) {
    EXPECT_EQ(r.end, MergeEnd::Written);
    EXPECT_EQ(indicesOf(file(ziel, "SCHL2009.DAT")).back(), c.field2 + c.largest1);
    return;
  }
  EXPECT_EQ(r.end, MergeEnd::Refused);
  EXPECT_EQ(ui.texts(), Lines{"Die Schlagindizes von Quelle 2 passen nach der Verschiebung um " +
                              std::to_string(c.largest1) + " nicht in den gültigen Bereich."});
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(Lines(protocol.end() - 2, protocol.end()),
            (Lines{"Aus Quelle2 2 Schlaege gelesen",
                   "Zielordner nicht geschrieben: Schlagindizes von Quelle 2 zu groß"}));
  EXPECT_EQ(snapshot(ziel), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeOverflowTest,
    ::testing::Values(OverflowCase{"field_at_limit", 32000, 767, 33535, 767, true},
                      OverflowCase{"field_beyond", 32000, 768, {}, {}, false},
                      OverflowCase{"largest_index_plus_one", 32767, 1, {}, {}, false},
                      OverflowCase{"part_beyond", 32000, 1, {}, 768, false},
                      OverflowCase{"work_beyond", 32000, 1, 33536, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Whichever of the target's files cannot be written, nothing of the merge reaches the target:
// the protocol names the file and the reason and says so, and the run does not claim success.
struct WriteFailureCase {
  const char* file;
};
void PrintTo(const WriteFailureCase& c, std::ostream* os) {
  *os << c.file;
}

class MergeWriteFailureTest : public MergeTest,
                              public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(MergeWriteFailureTest, NamesTheFileAndLeavesTheTargetAsItWas) {
  const WriteFailureCase& c = GetParam();
  writeSource(q1, {{field(1, 0, "A", 1)}, {work(1)}, {part(1)}, patternBytes(175, 1)});
  writeSource(q2, {{field(1, 0, "B", 2)}, {work(1)}, {part(1)}});
  writeBytes(file(ziel, "Verpaech.dat"), patternBytes(175, 9));
  const Snapshot before = snapshot(ziel);
  ui.answerOk();
  fileseam::arm({FileOp::Write, 1, true, false, std::string(".") + c.file});

  const MergeResult r = merge();
  fileseam::disarm();

  EXPECT_EQ(r.end, MergeEnd::SaveFailed);
  EXPECT_TRUE(r.reachedEndStage());
  EXPECT_EQ(ui.texts(), Lines{"Schlagdaten konnten nicht gespeichert werden!"});
  ASSERT_GE(protocol.size(), 3u);
  EXPECT_EQ(protocol[protocol.size() - 3],
            std::string("!!! Fehler beim Speichern von ") + c.file + " !!!");
  EXPECT_EQ(protocol[protocol.size() - 2], "    Ein-/Ausgabefehler");
  EXPECT_EQ(protocol.back(), "!!! Nichts gespeichert: der Zielordner ist unverändert !!!");
  for (const std::string& l : protocol) EXPECT_EQ(l.find("Zusammengeführte"), std::string::npos);
  EXPECT_EQ(snapshot(ziel), before);
  EXPECT_NE(logText().find("ERROR"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeWriteFailureTest,
                         ::testing::Values(WriteFailureCase{"SCHL2009.DAT"},
                                           WriteFailureCase{"ARB2009.DAT"},
                                           WriteFailureCase{"FLUR2009.DAT"},
                                           WriteFailureCase{"Verpaech.dat"}));

// A rename that fails after the journal is written leaves the target to the next run, which
// completes it first; the backups then hold the state from before the interrupted run.
TEST_F(MergeTest, AnInterruptedCommitIsCompletedByTheNextRun) {
  writeSource(q1, {{field(1, 0, "A", 1)}, {work(1)}, {part(1)}, patternBytes(175, 1)});
  writeSource(q2, {{field(1, 0, "B", 2)}, {work(1)}, {part(1)}});
  const SourceData old{{field(7, 0, "Alt", 9)}, {work(7)}, {part(7)}, patternBytes(175, 9)};
  writeSource(ziel, old);
  ui.answer(BoxResult::Yes).answerOk();
  fileseam::arm({FileOp::Rename, 1, false, false, ".ARB2009.DAT"});
  EXPECT_EQ(merge().end, MergeEnd::SaveFailed);
  fileseam::disarm();
  EXPECT_EQ(protocol[protocol.size() - 3], "!!! Fehler beim Speichern von ARB2009.DAT !!!");
  EXPECT_EQ(protocol.back(),
            "!!! Speichern unterbrochen: der nächste Lauf in diesen Zielordner vervollständigt "
            "es !!!");
  const Bytes merged = readBytes(file(ziel, "SCHL2009.DAT"));

  // The next program run.
  program = std::make_unique<ProgramRun>(root / "prog", ui, RegionalSettings{});
  protocol.clear();
  ui.answer(BoxResult::Yes);
  ASSERT_EQ(merge().end, MergeEnd::Written);
  EXPECT_EQ(protocol[protocol.size() - 2],
            "Unterbrochenes Speichern im Zielordner vervollständigt");
  EXPECT_EQ(readBytes(file(ziel, "SCHL2009.DAT")), merged);
  EXPECT_EQ(readBytes(file(ziel, "SCHL2009.bak")), concat(old.fields));
  EXPECT_EQ(readBytes(file(ziel, "ARB2009.bak")), concat(old.works));
  EXPECT_EQ(readBytes(file(ziel, "FLUR2009.bak")), concat(old.parts));
  EXPECT_EQ(readBytes(file(ziel, "Verpaech.bak")), *old.lease);
  for (const auto& name : listFolder(ziel)) EXPECT_NE(name[0], '.') << name;
}

// A source whose save a killed run left half done (its journal and a staged field file still
// there) is completed before it is read, so that it is never merged half old and half new.
TEST_F(MergeTest, ASourceLeftHalfSavedIsCompletedBeforeItIsRead) {
  writeSource(q1, {{field(1, 0, "Alt", 1)}});
  writeSource(q2, {{field(1, 0, "B", 2)}});
  const Bytes staged = field(1, 0, "Neu", 1);
  writeBytes(file(q1, ".SCHL2009.DAT.tmp-abc123"), staged);
  writeBytes(file(q1, ".SCHL2009.bak.tmp-def456"), readBytes(file(q1, "SCHL2009.DAT")));
  const std::string journal =
      "C\t.SCHL2009.bak.tmp-def456\tSCHL2009.bak\tSCHL2009.DAT\n"
      "R\t.SCHL2009.DAT.tmp-abc123\tSCHL2009.DAT\nEND\n";
  writeBytes(file(q1, FolderTransaction::kJournalName), Bytes(journal.begin(), journal.end()));

  ASSERT_EQ(merge().end, MergeEnd::Written);
  EXPECT_EQ(protocol[2], "Schlag Neu in neuen Datensatz übernommen");
  EXPECT_EQ(readBytes(file(q1, "SCHL2009.DAT")), staged);
  EXPECT_EQ(listFolder(q1), (Lines{"SCHL2009.DAT", "SCHL2009.bak"}));
}

TEST_F(MergeTest, ATargetLockedByAnotherRunIsNotWritten) {
  writeSource(q1, {{field(1, 0, "A", 1)}});
  writeSource(q2, {{field(1, 0, "B", 2)}});
  FolderTransaction other(ziel);
  ui.answerOk();
  const MergeResult r = merge();
  EXPECT_EQ(r.end, MergeEnd::Locked);
  EXPECT_FALSE(r.reachedEndStage());
  EXPECT_EQ(ui.texts(), Lines{"Der Ordner " + ziel +
                              " wird gerade von einem anderen Programmlauf beschrieben."});
  EXPECT_FALSE(std::filesystem::exists(file(ziel, "SCHL2009.DAT")));
}

TEST_F(MergeTest, TheSameFolderAsBothSourcesIsRefused) {
  writeSource(q1, {{field(1, 0, "A", 1)}});
  ui.answerOk();
  MergeInput in = input();
#ifdef _WIN32
  // Windows names differ only in more than case.
  in.folder2 = root / "QUELLE1\\";
#else
  std::filesystem::create_directory_symlink(q1, root / "Anders");
  in.folder2 = root / "Anders";
#endif
  EXPECT_EQ(merge(in).end, MergeEnd::Refused);
  EXPECT_EQ(ui.texts(), Lines{"Quelle 1 und Quelle 2 sind derselbe Ordner."});
  EXPECT_EQ(protocol,
            Lines{"Zielordner nicht geschrieben: Quelle 1 und Quelle 2 sind derselbe Ordner"});
  EXPECT_TRUE(listFolder(ziel).empty());
}

TEST_F(MergeTest, TheTargetLeaseFileIsBackedUpOncePerProgramRun) {
  writeSource(q1, {{field(1, 0, "A", 1)}, {}, {}, patternBytes(175, 1)});
  writeSource(q2, {{field(1, 0, "B", 2)}, {}, {}, patternBytes(350, 2)});
  const Bytes own = patternBytes(175 * 4, 3);
  writeBytes(file(ziel, "Verpaech.dat"), own);

  // No field file of the year in the target yet: no question, the lease file is replaced.
  ASSERT_EQ(merge().end, MergeEnd::Written);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(readBytes(file(ziel, "Verpaech.bak")), own);
  EXPECT_EQ(readBytes(file(ziel, "Verpaech.dat")),
            concat({patternBytes(175, 1), patternBytes(350, 2)}));

  // A second merge of the same program run must not copy the merged file over the user's own.
  ui.answer(BoxResult::Yes);
  ASSERT_EQ(merge().end, MergeEnd::Written);
  EXPECT_EQ(readBytes(file(ziel, "Verpaech.bak")), own);
}

TEST_F(MergeTest, OldWorkAndParcelFilesOfTheTargetDoNotOutliveAnOverwrite) {
  writeSource(q1, {{field(1, 0, "A", 1)}});
  writeSource(q2, {{field(1, 0, "B", 2)}});
  const SourceData old{{field(1, 0, "Alt", 9)}, {work(1), work(2)}, {part(2)}};
  writeSource(ziel, old);
  ui.answer(BoxResult::Yes);

  ASSERT_EQ(merge().end, MergeEnd::Written);

  // The merged fields 1 and 2 must not take over the old work and parcel records of 1 and 2.
  EXPECT_TRUE(readBytes(file(ziel, "ARB2009.DAT")).empty());
  EXPECT_TRUE(readBytes(file(ziel, "FLUR2009.DAT")).empty());
  EXPECT_EQ(readBytes(file(ziel, "ARB2009.bak")), concat(old.works));
  EXPECT_EQ(readBytes(file(ziel, "FLUR2009.bak")), concat(old.parts));
  EXPECT_EQ(protocol.back(), "Zusammengeführte Schlagliste abgespeichert");
  // The work file's backup is made once, though both the save and the emptying ask for it.
  const std::string log = logText(),
                    copied = "Anlegen von " + pathIn(ziel, "ARB2009.bak") + " File";
  EXPECT_NE(log.find(copied), std::string::npos);
  EXPECT_EQ(log.find(copied), log.rfind(copied));
}

// Source 1's lease file fails at its nth read: the run ends before anything is written, with
// the file's path and the reason.
struct LeaseReadFailureCase {
  const char* name;
  std::size_t records;
  std::uint64_t failingRead;
};
void PrintTo(const LeaseReadFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class MergeLeaseReadFailureTest : public MergeTest,
                                  public ::testing::WithParamInterface<LeaseReadFailureCase> {};

TEST_P(MergeLeaseReadFailureTest, EndsTheRunBeforeAnythingIsWritten) {
  const LeaseReadFailureCase& c = GetParam();
  writeSource(
      q1,
      {{field(1, 0, "A", 1), field(2, 0, "Letzter", 2)}, {}, {}, patternBytes(175 * c.records, 1)});
  writeSource(q2, {{field(1, 0, "B", 3)}, {}, {}, patternBytes(175, 2)});
  // Source 1's lease file is the next file read after its last field line.
  onLine = [&c](const std::string& line) {
    if (line == "Schlag Letzter in neuen Datensatz übernommen")
      fileseam::arm({.kind = FileOp::Read, .nth = c.failingRead});
  };
  ui.answerOk();

  const MergeResult r = merge();
  fileseam::disarm();

  EXPECT_EQ(r.end, MergeEnd::Refused);
  const std::string path = pathIn(q1, "Verpaech.dat");
  EXPECT_EQ(ui.texts(),
            Lines{"Die Datei " + path + " konnte nicht gelesen werden: Ein-/Ausgabefehler"});
  EXPECT_EQ(Lines(protocol.end() - 2, protocol.end()),
            (Lines{"Schlag Letzter in neuen Datensatz übernommen",
                   "Zielordner nicht geschrieben: eine Quelldatei konnte nicht gelesen werden"}));
  EXPECT_NE(logText().find("ERROR  " + path), std::string::npos);
  EXPECT_TRUE(listFolder(ziel).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeLeaseReadFailureTest,
                         ::testing::Values(LeaseReadFailureCase{"first_read", 2, 1},
                                           // Large enough to be read in more than one block.
                                           LeaseReadFailureCase{"later_block", 48500, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
