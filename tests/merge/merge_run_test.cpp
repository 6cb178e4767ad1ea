#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cp1252.h"
#include "file_services.h"
#include "load_texts.h"
#include "merge_endings.h"
#include "merge_fixture.h"
#include "path_rules.h"

namespace {

using Lines = std::vector<std::string>;

TEST_F(MergeTest, CompleteMergeWritesBothSourcesWithShiftedIndicesAndLeavesSourcesAlone) {
  const SourceData s1{{field(1, 0, Text("Große Breite"), 101, 11), field(2, 0, "Wiese", 102, 12),
                       field(2, 1, "Wiese", 102, 13)},
                      {work(1, 0, 21), work(2, 1, 22)},
                      {part(1, 0, 31), part(2, 1, 32)},
                      patternBytes(175, 41)};
  const SourceData s2{{field(1, 0, Text("Hofstück"), 201, 14), field(3, 0, "Anger", 202, 15)},
                      {work(3, 0, 23)},
                      {part(1, 0, 33), part(3, 0, 34)},
                      patternBytes(175, 42)};
  writeSource(q1, s1);
  writeSource(q2, s2);
  const Snapshot before1 = snapshot(q1), before2 = snapshot(q2);

  const MergeResult r = merge();

  EXPECT_EQ(r.end, MergeEnd::Written);
  EXPECT_EQ(r.year, kYear);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(
      protocol,
      (Lines{"Schläge zusammenführen vom Erntejahr 2009", "Aus Quelle1 3 Schläge gelesen",
             "Schlag Große Breite in neuen Datensatz übernommen",
             "Schlag Wiese in neuen Datensatz übernommen",
             "Schlag Wiese in neuen Datensatz übernommen", "  größter Indexwert = 2",
             "Aus Quelle2 2 Schlaege gelesen", "Schlag Hofstück/0in neuen Datensatz übernommen",
             "  interner Schlagindex des Schlages von 1 auf 3 geändert",
             "Schlag Anger/0in neuen Datensatz übernommen",
             "  interner Schlagindex des Schlages von 3 auf 5 geändert",
             "Der vorherige Stand ist in " + pathIn(ziel, ".schlagmerge-verlauf") +
                 " aufbewahrt; zurückholen mit »Verlauf…«",
             "Zusammengeführte Schlagliste abgespeichert"}));
  EXPECT_EQ(readBytes(file(ziel, "SCHL2009.DAT")), joined(s1.fields, shifted(s2.fields, 2)));
  EXPECT_EQ(readBytes(file(ziel, "ARB2009.DAT")), joined(s1.works, shifted(s2.works, 2)));
  EXPECT_EQ(readBytes(file(ziel, "FLUR2009.DAT")), joined(s1.parts, shifted(s2.parts, 2)));
  EXPECT_EQ(readBytes(file(ziel, "Verpaech.dat")), concat({*s1.lease, *s2.lease}));
  EXPECT_EQ(listDataFolder(ziel),
            (Lines{"ARB2009.DAT", "FLUR2009.DAT", "SCHL2009.DAT", "Verpaech.dat"}));
  EXPECT_EQ(snapshot(q1), before1);
  EXPECT_EQ(snapshot(q2), before2);
}

// The target's lists are sized from the files' lengths before anything is read; files that grow
// after that (here while the first protocol line is shown) are still merged whole.
TEST_F(MergeTest, FilesThatGrowDuringTheRunAreMergedWhole) {
  SourceData s1{{field(1, 0, "Eins", 1, 11)}, {work(1, 0, 21)}, {part(1, 0, 31)}};
  SourceData s2{{field(1, 0, "Zwei", 2, 12)}, {work(1, 0, 22)}, {part(1, 0, 32)}};
  writeSource(q1, s1);
  writeSource(q2, s2);
  bool grown = false;
  onLine = [&](const std::string&) {
    if (grown) return;
    grown = true;
    for (int k = 0; k < 40; ++k) {
      const auto n = static_cast<std::uint8_t>(k);
      s1.fields.push_back(field(static_cast<std::int16_t>(k + 2), 0, "Mehr", 100 + n, n));
      s1.works.push_back(work(1, 0, n));
      s2.works.push_back(work(1, 0, static_cast<std::uint8_t>(n + 50)));
      s2.parts.push_back(part(1, 0, static_cast<std::uint8_t>(n + 90)));
    }
    writeSource(q1, s1);
    writeSource(q2, s2);
  };

  ASSERT_EQ(merge().end, MergeEnd::Written);
  EXPECT_EQ(readBytes(file(ziel, "SCHL2009.DAT")), joined(s1.fields, shifted(s2.fields, 41)));
  EXPECT_EQ(readBytes(file(ziel, "ARB2009.DAT")), joined(s1.works, shifted(s2.works, 41)));
  EXPECT_EQ(readBytes(file(ziel, "FLUR2009.DAT")), joined(s1.parts, shifted(s2.parts, 41)));
}

// The offset is the largest field index of source 1 (never below 0); it moves every field,
// work and parcel-part record of source 2. Where source 2 holds indices of 0 and below, which
// would land on source 1's, it is raised just enough for source 2's smallest index to follow
// source 1's largest; the protocol tells the real shift. Either way the target holds every key
// once, so that its next check finds nothing to remove.
struct OffsetCase {
  std::vector<std::int16_t> indices1, indices2;
  long largest;  // as the protocol tells it
  long offset;
};
void PrintTo(const OffsetCase& c, std::ostream* os) {
  *os << "offset " << c.offset;
}

class MergeOffsetTest : public MergeTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(MergeOffsetTest, ShiftsEveryRecordOfSource2BehindTheLargestIndexOfSource1) {
  const OffsetCase& c = GetParam();
  SourceData s1, s2;
  std::uint16_t nr = 1;
  std::uint8_t seed = 1;
  const auto fill = [&](SourceData& s, const std::vector<std::int16_t>& indices, const Text& name) {
    for (std::int16_t i : indices) {
      s.fields.push_back(field(i, 0, name, nr++, seed++));
      // A work record's unsigned index names only fields from 0 up.
      if (i >= 0) s.works.push_back(work(static_cast<std::uint16_t>(i), 0, seed++));
      s.parts.push_back(part(i, 0, seed++));
    }
  };
  fill(s1, c.indices1, "Eins");
  fill(s2, c.indices2, "Zwei");
  writeSource(q1, s1);
  writeSource(q2, s2);

  ASSERT_EQ(merge().end, MergeEnd::Written);

  const std::size_t n1 = c.indices1.size();
  EXPECT_EQ(protocol[n1 + 2], "  größter Indexwert = " + std::to_string(c.largest));
  for (std::size_t k = 0; k < c.indices2.size(); ++k)
    EXPECT_EQ(protocol[n1 + 5 + 2 * k], "  interner Schlagindex des Schlages von " +
                                            std::to_string(c.indices2[k]) + " auf " +
                                            std::to_string(c.indices2[k] + c.offset) + " geändert");
  EXPECT_EQ(readBytes(file(ziel, "SCHL2009.DAT")), joined(s1.fields, shifted(s2.fields, c.offset)));
  EXPECT_EQ(readBytes(file(ziel, "ARB2009.DAT")), joined(s1.works, shifted(s2.works, c.offset)));
  EXPECT_EQ(readBytes(file(ziel, "FLUR2009.DAT")), joined(s1.parts, shifted(s2.parts, c.offset)));
  const std::vector<long> indices = indicesOf(file(ziel, "SCHL2009.DAT"));
  const auto split = indices.begin() + static_cast<long>(n1);
  EXPECT_LT(*std::max_element(indices.begin(), split), *std::min_element(split, indices.end()));

  // The target's first load in a new program run checks it: no box, nothing removed.
  ScriptedInteraction checkUi;
  ProgramRun next(root / "schlagmerge", checkUi, RegionalSettings{});
  TOSchlaege target(next.storeContext(), DataFolder(ziel));
  ASSERT_EQ(target.LoadYear(kYear), 0);
  EXPECT_TRUE(checkUi.boxes.empty());
  EXPECT_EQ(target.data.SchlagList.size(), indices.size());
  EXPECT_EQ(target.data.ArbeitList.size(), s1.works.size() + s2.works.size());
  EXPECT_EQ(target.data.FlurList.size(), s1.parts.size() + s2.parts.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeOffsetTest,
    ::testing::Values(OffsetCase{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5}, 12, 12},
                      OffsetCase{{7, 12, 3}, {5, 1}, 12, 12}, OffsetCase{{0, -3, -1}, {1, 2}, 0, 0},
                      OffsetCase{{-5}, {0, -2}, 0, 0},
                      // Raised: source 2 would land on source 1's keys under the largest index.
                      OffsetCase{{0, -1}, {0, -2}, 0, 3}, OffsetCase{{5, 2}, {-4, 0, 7}, 5, 10},
                      OffsetCase{{-5}, {-9, 0}, 0, 5}));

TEST_F(MergeTest, ReportsEachPairOfFieldsSharingAnOperationalNumberInListOrder) {
  // Source 1: two parts of field 1 share 7 (no line between them); source 2's field stored with
  // number 0 carries its index from before the shift, 5, which field 4 of source 1 also has.
  writeSource(
      q1, {{field(1, 0, "A", 7), field(1, 1, "A", 7), field(2, 0, "B", 8), field(4, 0, "C", 5)}});
  writeSource(q2, {{field(1, 0, "D", 7), field(2, 0, "E", 8), field(5, 0, "F", 0)}});

  ASSERT_EQ(merge().end, MergeEnd::Written);

  Lines repeats;
  for (const std::string& l : protocol)
    if (l.rfind("!!! Die betriebliche", 0) == 0) repeats.push_back(l);
  const auto line = [](int n) {
    return "!!! Die betriebliche Schlagnummer " + std::to_string(n) +
           " wurde mehrfach vergeben !!!";
  };
  EXPECT_EQ(repeats, (Lines{line(7), line(7), line(8), line(5)}));
  EXPECT_EQ(protocol[protocol.size() - 3], line(5));
}

struct LeaseCase {
  const char* name;
  std::optional<std::size_t> bytes1, bytes2;
  std::size_t expected;  // bytes of the target's lease file: source 1's whole records, then 2's
};
void PrintTo(const LeaseCase& c, std::ostream* os) {
  *os << c.name;
}

class MergeLeaseTest : public MergeTest, public ::testing::WithParamInterface<LeaseCase> {};

TEST_P(MergeLeaseTest, GathersTheWholeLeaseRecordsOfBothSourcesInOrder) {
  const LeaseCase& c = GetParam();
  SourceData s1{{field(1, 0, "A", 1)}}, s2{{field(1, 0, "B", 2)}};
  if (c.bytes1) s1.lease = patternBytes(*c.bytes1, 51);
  if (c.bytes2) s2.lease = patternBytes(*c.bytes2, 52);
  writeSource(q1, s1);
  writeSource(q2, s2);
  writeBytes(file(ziel, "Verpaech.dat"), patternBytes(175 * 3, 53));

  ASSERT_EQ(merge().end, MergeEnd::Written);

  Bytes expected;
  std::size_t leftOut = 0;
  for (const auto& lease : {s1.lease, s2.lease})
    if (lease) {
      expected.insert(expected.end(), lease->begin(), lease->begin() + lease->size() / 175 * 175);
      leftOut += lease->size() % 175;
    }
  ASSERT_EQ(expected.size(), c.expected);
  EXPECT_EQ(readBytes(file(ziel, "Verpaech.dat")), expected);
  EXPECT_TRUE(ui.boxes.empty());
  // Bytes past the last whole record are told and left out (see the cut-off cases).
  EXPECT_EQ(protocol.back(), toUtf8(writtenLine(leftOut)));
  for (const std::string& l : protocol) EXPECT_EQ(l.find("!!!"), std::string::npos) << l;
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeLeaseTest,
                         ::testing::Values(LeaseCase{"none", {}, {}, 0},
                                           LeaseCase{"two_then_one", 350, 175, 525},
                                           LeaseCase{"partial_tail", 400, {}, 350},
                                           LeaseCase{"only_source2", {}, 175, 175},
                                           LeaseCase{"empty_file", 0, 0, 0},
                                           LeaseCase{"one_byte", 1, 175, 175},
                                           LeaseCase{"one_short_of_a_record", 174, 176, 175}),
                         [](const auto& info) { return std::string(info.param.name); });

// A source file that ends in part of a record, of each kind: one line names the file and the
// bytes, the target takes the whole records only and the closing line says what was left out;
// the source keeps its bytes. The year files also get the load's read error box.
struct CutOffCase {
  const char* file;
  std::size_t recordSize;
  std::size_t tail;
  bool readErrorBox;
};
void PrintTo(const CutOffCase& c, std::ostream* os) {
  *os << c.file;
}

class MergeCutOffTest : public MergeTest, public ::testing::WithParamInterface<CutOffCase> {};

TEST_P(MergeCutOffTest, ToldInOneLineAndLeftOutOfTheTarget) {
  const CutOffCase& c = GetParam();
  writeSource(q1, {{field(1, 0, "A", 1)}, {work(1)}, {part(1)}, patternBytes(175, 51)});
  writeSource(q2, {{field(1, 0, "B", 2)}, {work(1)}, {part(1)}, patternBytes(175, 52)});
  const std::string cut = file(q2, c.file);
  Bytes bytes = readBytes(cut);
  const Bytes tail = patternBytes(c.tail, 7);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  writeBytes(cut, bytes);
  if (c.readErrorBox) ui.answerOk();

  ASSERT_EQ(merge().end, MergeEnd::Written);

  // The program names the file with the system's separator.
  const std::string line = toUtf8(cutOffText(pathIn(q2, c.file), c.tail, c.recordSize));
  EXPECT_EQ(std::count(protocol.begin(), protocol.end(), line), 1) << line;
  EXPECT_EQ(protocol.back(), toUtf8(writtenLine(c.tail)));
  EXPECT_EQ(readBytes(file(ziel, c.file)).size(), 2 * c.recordSize);
  EXPECT_EQ(readBytes(cut), bytes);
  EXPECT_EQ(ui.boxes.size(), c.readErrorBox ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MergeCutOffTest,
                         ::testing::Values(CutOffCase{"SCHL2009.DAT", 509, 100, true},
                                           CutOffCase{"ARB2009.DAT", 512, 1, true},
                                           CutOffCase{"FLUR2009.DAT", 256, 255, true},
                                           CutOffCase{"Verpaech.dat", 175, 50, false}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           return name.substr(0, name.find('.'));
                         });

class MergeOverwriteTest : public MergeTest, public ::testing::WithParamInterface<BoxResult> {};

TEST_P(MergeOverwriteTest, AsksBeforeReplacingTheYearAndChangesNothingOnNo) {
  const bool yes = GetParam() == BoxResult::Yes;
  writeSource(q1, {{field(1, 0, "A", 1)}, {work(1)}, {part(1)}, patternBytes(175, 61)});
  writeSource(q2, {{field(1, 0, "B", 2)}});
  const SourceData old{
      {field(9, 0, "Alt", 9, 70)}, {work(9, 0, 71)}, {part(9, 0, 72)}, patternBytes(175, 73)};
  writeSource(ziel, old);
  const Snapshot before = snapshot(ziel), before1 = snapshot(q1), before2 = snapshot(q2);
  ui.answer(GetParam());

  const MergeResult r = merge();

  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Confirmation);
  EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::YesNo);
  EXPECT_EQ(ui.texts()[0],
            "Schlagdaten zu 2009 sind bereits im Zielverzeichnis enthalten. Überschreiben?");
  EXPECT_TRUE(r.reachedEndStage());
  EXPECT_EQ(snapshot(q1), before1);
  EXPECT_EQ(snapshot(q2), before2);
  if (yes) {
    EXPECT_EQ(r.end, MergeEnd::Written);
    EXPECT_EQ(protocol.back(), "Zusammengeführte Schlagliste abgespeichert");
    // Every replaced file, the lease file too, keeps its old content in a .bak copy.
    for (const char* name : {"SCHL2009", "ARB2009", "FLUR2009"})
      EXPECT_EQ(readBytes(file(ziel, std::string(name) + ".bak")),
                before.at(std::string(name) + ".DAT"));
    EXPECT_EQ(readBytes(file(ziel, "Verpaech.bak")), *old.lease);
    EXPECT_EQ(readBytes(file(ziel, "Verpaech.dat")), patternBytes(175, 61));
  } else {
    EXPECT_EQ(r.end, MergeEnd::OverwriteDeclined);
    EXPECT_EQ(Lines(protocol.end() - 2, protocol.end()),
              (Lines{"  interner Schlagindex des Schlages von 1 auf 2 geändert",
                     "Zielordner nicht geschrieben: Überschreiben abgelehnt"}));
    EXPECT_EQ(snapshot(ziel), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, MergeOverwriteTest,
                         ::testing::Values(BoxResult::Yes, BoxResult::No));

TEST_F(MergeTest, ASourceWithoutTheYearEndsTheRunBeforeAnythingIsWritten) {
  struct Case {
    bool source1Present;
    const char* box;
    std::size_t lines;
    const char* closing;
  };
  for (const Case& c : {Case{false, "In Quelle 1 sind keine Daten zum Jahr 2009 vorhanden.", 2,
                             "Zielordner nicht geschrieben: keine Daten in Quelle 1"},
                        Case{true, "In Quelle 2 sind keine Daten zum Jahr 2009 vorhanden.", 5,
                             "Zielordner nicht geschrieben: keine Daten in Quelle 2"}}) {
    TempFolder folders;
    MergeInput in = input();
    in.folder1 = folders / "Q1";
    in.folder2 = folders / "Q2";
    std::filesystem::create_directory(in.folder1);
    std::filesystem::create_directory(in.folder2);
    if (c.source1Present)
      writeSource(in.folder1, {{field(1, 0, "A", 1)}, {}, {}, patternBytes(175, 1)});
    writeSource(in.folder2, {{field(1, 0, "B", 2)}}, kYear + 1);
    writeBytes(file(ziel, "Verpaech.dat"), patternBytes(175, 2));
    const Snapshot before = snapshot(ziel);
    ui.boxes.clear();
    protocol.clear();
    ui.answerOk();

    const MergeResult r = merge(in);

    EXPECT_EQ(r.end, MergeEnd::Refused);
    EXPECT_FALSE(r.reachedEndStage());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Information);
    EXPECT_EQ(ui.texts()[0], c.box);
    EXPECT_EQ(protocol.size(), c.lines);
    EXPECT_EQ(protocol.back(), c.closing);
    EXPECT_EQ(snapshot(ziel), before);
  }
}

TEST_F(MergeTest, AFolderTextEndingInTheSeparatorGetsNoSecondOne) {
  writeSource(q1, {{field(1, 0, "A", 1)}});
  writeSource(q2, {{field(1, 0, "B", 2)}});
  MergeInput in = input();
  in.folder1 += "/";
  in.folder2 += "/";
  in.target += "/";
  ASSERT_EQ(merge(in).end, MergeEnd::Written);

  EXPECT_NE(logText().find("Datei einlesen " + q1 + "/SCHL2009.DAT"), std::string::npos);
  EXPECT_NE(logText().find("Datei einlesen " + q2 + "/SCHL2009.DAT"), std::string::npos);
  EXPECT_NE(logText().find("Speichern" + ziel + "/SCHL2009.DAT"), std::string::npos);
  EXPECT_EQ(logText().find("//"), std::string::npos);
}

// A folder name Windows-1252 cannot spell reaches the user's box exact, while the log, which
// holds each line as its Windows-1252 text says it, keeps "?" for the lost character as before.
TEST_F(MergeTest, AFolderNameBeyondWindows1252IsShownExactAndLoggedAsItsWindows1252Text) {
  writeSource(q1, {{field(1, 0, "A", 1)}});
  writeSource(q2, {{field(1, 0, "B", 2)}});
  program->log().LogLevel = 15;
  MergeInput in = input();
  in.target = root / "Neu_\u03A9/Neu_\u0142";  // Ω, ł
  ui.answer(BoxResult::No);

  EXPECT_EQ(merge(in).end, MergeEnd::Refused);

  const std::string question = "Der Zielordner " + in.target + " ist nicht vorhanden. Anlegen?";
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(toUtf8(ui.boxes[0].text), question);
  EXPECT_EQ(ui.boxes[0].text.cp1252(), utf8ToCp1252(question));
  // The log line of the answer, byte for byte as before the box showed the exact name.
  const std::string logged = cp1252ToUtf8(utf8ToCp1252("Frage: " + question + " Antwort: Nein"));
  EXPECT_NE(logged.find("Neu_?/Neu_? ist"), std::string::npos) << logged;
  EXPECT_NE(logText().find(logged), std::string::npos) << logged;
}

TEST_F(MergeTest, NoYearEndsTheRunBeforeAnythingIsRead) {
  MergeInput in = input();
  in.year.reset();
  ui.answerOk();

  EXPECT_EQ(merge(in).end, MergeEnd::Refused);
  EXPECT_EQ(ui.texts(), Lines{"Eine Jahreseingabe fehlt oder es stehen keine Daten zur Verfügung"});
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(protocol, Lines{"Zielordner nicht geschrieben: kein Erntejahr"});
}

}  // namespace
