// Where the run protects the user's data beyond what the window's original behaviour did:
// empty folder texts, indices that no longer fit, failed writes, the lease file's backup and an
// unreadable source lease file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cp1252.h"
#include "file_seam.h"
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
    ui.answerOk();

    const MergeResult r = merge(in);

    EXPECT_EQ(r.end, MergeEnd::Refused);
    ASSERT_EQ(ui.texts(), Lines{c.box});
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
    EXPECT_TRUE(protocol.empty());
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
  EXPECT_EQ(protocol.back(), "Aus Quelle2 2 Schlaege gelesen");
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

// The target is new, so its four files are written by the first four renames: field, work,
// parcel parts, lease.
struct WriteFailureCase {
  std::uint64_t rename;
  const char* file;
  Lines boxes;
};
void PrintTo(const WriteFailureCase& c, std::ostream* os) {
  *os << c.file;
}

class MergeWriteFailureTest : public MergeTest,
                              public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(MergeWriteFailureTest, NamesEachFileNotWrittenAndClaimsNoSuccess) {
  const WriteFailureCase& c = GetParam();
  writeSource(q1, {{field(1, 0, "A", 1)}, {work(1)}, {part(1)}, patternBytes(175, 1)});
  writeSource(q2, {{field(1, 0, "B", 2)}, {work(1)}, {part(1)}});
  for (std::size_t i = 0; i < c.boxes.size(); ++i) ui.answerOk();
  fileseam::arm({.kind = FileOp::Rename, .nth = c.rename});

  const MergeResult r = merge();
  fileseam::disarm();

  EXPECT_EQ(r.end, MergeEnd::WrittenWithFailures);
  EXPECT_TRUE(r.reachedEndStage());
  EXPECT_EQ(ui.texts(), c.boxes);
  EXPECT_EQ(protocol.back(), std::string("!!! Fehler beim Speichern von ") + c.file + " !!!");
  for (const std::string& l : protocol) EXPECT_EQ(l.find("Zusammengeführte"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(file(ziel, c.file)));
  EXPECT_NE(logText().find("ERROR"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeWriteFailureTest,
    ::testing::Values(
        WriteFailureCase{1, "SCHL2009.DAT", {"Schlagdaten konnten nicht gespeichert werden!"}},
        WriteFailureCase{2, "ARB2009.DAT", {}}, WriteFailureCase{3, "FLUR2009.DAT", {}},
        WriteFailureCase{4, "Verpaech.dat", {}}));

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
}

// Source 1's lease file fails at its nth read; the whole records read before stay.
struct LeaseReadFailureCase {
  const char* name;
  std::size_t records;
  std::uint64_t failingRead;
  bool keepsSome;
};
void PrintTo(const LeaseReadFailureCase& c, std::ostream* os) {
  *os << c.name;
}

class MergeLeaseReadFailureTest : public MergeTest,
                                  public ::testing::WithParamInterface<LeaseReadFailureCase> {};

TEST_P(MergeLeaseReadFailureTest, IsReportedAndTheRunGoesOn) {
  const LeaseReadFailureCase& c = GetParam();
  const Bytes lease1 = patternBytes(175 * c.records, 1), lease2 = patternBytes(175, 2);
  writeSource(q1, {{field(1, 0, "A", 1), field(2, 0, "Letzter", 2)}, {}, {}, lease1});
  writeSource(q2, {{field(1, 0, "B", 3)}, {}, {}, lease2});
  // Source 1's lease file is the next file read after its last field line.
  onLine = [&c](const std::string& line) {
    if (line == "Schlag Letzter in neuen Datensatz übernommen")
      fileseam::arm({.kind = FileOp::Read, .nth = c.failingRead});
    if (line.rfind("  größter", 0) == 0) fileseam::disarm();
  };

  const MergeResult r = merge();

  EXPECT_EQ(r.end, MergeEnd::Written);
  EXPECT_TRUE(ui.boxes.empty());
  const std::string path = q1 + "/Verpaech.dat";
  EXPECT_EQ(protocol[4], "!!! Fehler beim Lesen von " + path + " !!!");
  EXPECT_EQ(protocol[5], "  größter Indexwert = 2");
  EXPECT_EQ(protocol.back(), "Zusammengeführte Schlagliste abgespeichert");
  EXPECT_NE(logText().find("ERROR  " + path), std::string::npos);

  const Bytes target = readBytes(file(ziel, "Verpaech.dat"));
  ASSERT_GE(target.size(), lease2.size());
  const std::size_t kept = target.size() - lease2.size();
  EXPECT_EQ(kept % 175, 0u);
  EXPECT_EQ(kept > 0, c.keepsSome);
  EXPECT_LT(kept, lease1.size());
  EXPECT_TRUE(std::equal(target.begin(), target.begin() + kept, lease1.begin()));
  EXPECT_TRUE(std::equal(lease2.begin(), lease2.end(), target.begin() + kept));
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeLeaseReadFailureTest,
                         ::testing::Values(LeaseReadFailureCase{"first_read", 2, 1, false},
                                           // Large enough to be read in more than one block.
                                           LeaseReadFailureCase{"later_block", 48500, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
