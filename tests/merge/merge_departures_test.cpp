// Where the run protects the user's data beyond what the window's original behaviour did:
// empty folder texts, indices that no longer fit, failed writes, an interrupted or locked target,
// the same folder twice, the lease file's backup, an unreadable source lease file and a source
// that changes or fails between its check and the target's save.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "cp1252.h"
#include "file_seam.h"
#include "folder_journal.h"
#include "folder_transaction.h"
#include "merge_fixture.h"
#include "system_traits.h"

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
    EXPECT_TRUE(listDataFolder(ziel).empty());
  }
}

// Source 1's largest index is the offset (raised where source 2 holds indices of 0 and below);
// any record of source 2 whose index would leave its field's range stops the run before the
// target is touched.
struct OverflowCase {
  const char* name;
  std::int16_t largest1;
  std::int16_t field2;
  std::optional<std::uint16_t> work2;
  std::optional<std::int16_t> part2;
  bool fits;
  long offset;
};
void PrintTo(const OverflowCase& c, std::ostream* os) {
  *os << c.name;
}

class MergeOverflowTest : public MergeTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(MergeOverflowTest, RefusesIndicesThatLeaveTheirRangeAfterTheShift) {
  const OverflowCase& c = GetParam();
  writeSource(q1, {{field(1, 0, "A", 1), field(c.largest1, 0, "B", 2)}});
  SourceData s2{{field(1, 0, "C", 3), field(c.field2, 0, "D", 4)}};
  if (c.work2) s2.works.push_back(work(*c.work2));
  if (c.part2) s2.parts.push_back(part(*c.part2));
  writeSource(q2, s2);
  writeBytes(file(ziel, "Verpaech.dat"), patternBytes(175, 9));
  const Snapshot before = snapshot(ziel);
  if (!c.fits) ui.answerOk();

  const MergeResult r = merge();

  if (c.fits) {
    EXPECT_EQ(r.end, MergeEnd::Written);
    EXPECT_EQ(indicesOf(file(ziel, "SCHL2009.DAT")).back(), c.field2 + c.offset);
    return;
  }
  EXPECT_EQ(r.end, MergeEnd::Refused);
  EXPECT_EQ(ui.texts(), Lines{"Die Schlagindizes von Quelle 2 passen nach der Verschiebung um " +
                              std::to_string(c.offset) + " nicht in den gültigen Bereich."});
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(Lines(protocol.end() - 2, protocol.end()),
            (Lines{"Aus Quelle2 2 Schlaege gelesen",
                   "Zielordner nicht geschrieben: Schlagindizes von Quelle 2 zu groß"}));
  EXPECT_EQ(snapshot(ziel), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeOverflowTest,
    ::testing::Values(OverflowCase{"field_at_limit", 32000, 767, 33535, 767, true, 32000},
                      OverflowCase{"field_beyond", 32000, 768, {}, {}, false, 32000},
                      OverflowCase{"largest_index_plus_one", 32767, 1, {}, {}, false, 32767},
                      OverflowCase{"part_beyond", 32000, 1, {}, 768, false, 32000},
                      OverflowCase{"work_beyond", 32000, 1, 33536, {}, false, 32000},
                      // Raised to keep -765 behind 32000, which moves field 1 to 32767.
                      OverflowCase{"raised_at_limit", 32000, -765, {}, -765, true, 32766},
                      OverflowCase{"raised_beyond", 32000, -766, {}, {}, false, 32767}),
    [](const auto& info) { return std::string(info.param.name); });

// 47 fields sharing one number are 1,081 pairs: the first thousand are listed, the rest counted.
TEST_F(MergeTest, RepeatedNumbersBeyondAThousandPairsAreCountedInOneLine) {
  SourceData s1, s2;
  for (std::int16_t i = 1; i <= 30; ++i) s1.fields.push_back(field(i, 0, "A", 7));
  for (std::int16_t i = 1; i <= 17; ++i) s2.fields.push_back(field(i, 0, "B", 7));
  writeSource(q1, s1);
  writeSource(q2, s2);

  ASSERT_EQ(merge().end, MergeEnd::Written);

  const auto first = std::find_if(protocol.begin(), protocol.end(),
                                  [](const std::string& l) { return l.rfind("!!!", 0) == 0; });
  ASSERT_EQ(protocol.end() - first, 1003);
  EXPECT_EQ(Lines(first, first + 1000),
            Lines(1000, "!!! Die betriebliche Schlagnummer 7 wurde mehrfach vergeben !!!"));
  EXPECT_EQ(first[1000],
            "!!! Weitere Paare mit mehrfach vergebener betrieblicher Schlagnummer, nicht einzeln "
            "aufgeführt: 81 !!!");
  EXPECT_EQ(protocol.back(), "Zusammengeführte Schlagliste abgespeichert");
}

// The largest count with a file per log line: every rotation moves only the generations there
// are, at most the hundred kept, so a merge of 1,000 parcels logged in detail ends within
// seconds.
TEST_F(MergeTest, AMergeLoggingAFilePerLineWithTheLargestCountEndsWithinSeconds) {
  const std::string ini = "[Logging]\r\nLevel=15\r\nFilesize=0\r\nCount=65535\r\n";
  writeBytes(root / "schlagmerge.INI", Bytes(ini.begin(), ini.end()));
  program = std::make_unique<ProgramRun>(root / "schlagmerge", ui);
  ASSERT_EQ(program->log().LogFileCount, 100);
  SourceData s1, s2;
  for (std::int16_t i = 1; i <= 500; ++i) {
    const auto seed = static_cast<std::uint8_t>(i);
    s1.fields.push_back(field(i, 0, "A", static_cast<std::uint16_t>(i), seed));
    s1.parts.push_back(part(i, 0, seed));
    s2.fields.push_back(field(i, 0, "B", static_cast<std::uint16_t>(1000 + i), seed));
    s2.parts.push_back(part(i, 0, seed));
  }
  writeSource(q1, s1);
  writeSource(q2, s2);

  [[maybe_unused]] const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(merge().end, MergeEnd::Written);
#ifndef _WIN32
  // Under Wine every rename takes milliseconds; the bound is for a native system.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
#endif
  EXPECT_EQ(listDataFolder(root / "Log").size(), 101u);
}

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
  fileseam::arm({FileOp::Write, 1, true, false, std::string("-") + c.file + ".tmp"});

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

// A rename that still fails after the journal is written (a file another program holds) puts
// the old state back: the target is as it was, and the next run writes it as usual.
TEST_F(MergeTest, ARenameThatFailsAfterTheJournalPutsTheOldStateBack) {
  writeSource(q1, {{field(1, 0, "A", 1)}, {work(1)}, {part(1)}, patternBytes(175, 1)});
  writeSource(q2, {{field(1, 0, "B", 2)}, {work(1)}, {part(1)}});
  const SourceData old{{field(7, 0, "Alt", 9)}, {work(7)}, {part(7)}, patternBytes(175, 9)};
  writeSource(ziel, old);
  writeBytes(file(ziel, "SCHL2009.bak"), patternBytes(509, 3));
  const Snapshot before = snapshot(ziel);
  ui.answer(BoxResult::Yes).answerOk();
  // The backups and the field file are renamed by then.
  fileseam::arm({FileOp::Rename, 1, false, false, "-ARB2009.DAT.tmp"});
  EXPECT_EQ(merge().end, MergeEnd::SaveFailed);
  fileseam::disarm();
  EXPECT_EQ(protocol[protocol.size() - 3], "!!! Fehler beim Speichern von ARB2009.DAT !!!");
  EXPECT_EQ(protocol.back(), "!!! Nichts gespeichert: der Zielordner ist unverändert !!!");
  EXPECT_EQ(snapshot(ziel), before);

  program = std::make_unique<ProgramRun>(root / "prog", ui, RegionalSettings{});
  protocol.clear();
  ui.answer(BoxResult::Yes);
  ASSERT_EQ(merge().end, MergeEnd::Written);
  EXPECT_EQ(readBytes(file(ziel, "SCHL2009.bak")), concat(old.fields));
  EXPECT_EQ(readBytes(file(ziel, "Verpaech.bak")), *old.lease);
  for (const auto& name : listDataFolder(ziel)) EXPECT_NE(name[0], '.') << name;
}

// A source that a killed run left half-saved (its journal, a staged field file and the old
// file's second name still there) is settled before it is read: completed where nothing changed
// since, taken back where another program edited the file after the interruption, so that the
// edit survives. Either way the protocol says that the source folder was written.
TEST_F(MergeTest, ASourceLeftHalfSavedIsSettledBeforeItIsRead) {
  struct Case {
    const char* name;
    bool editedSince;
    std::vector<std::string> lines;  // protocol lines from the second on
  };
  const Case cases[] = {
      {"unchanged since",
       false,
       {"Unterbrochenes Speichern in Quelle 1 vervollständigt", "Aus Quelle1 1 Schläge gelesen",
        "Schlag Neu in neuen Datensatz übernommen"}},
      {"edited since",
       true,
       {"Unterbrochenes Speichern in Quelle 1 zurückgenommen",
        "  SCHL2009.DAT wurde seither von einem anderen Programm geändert und bleibt so",
        "Aus Quelle1 2 Schläge gelesen"}},
  };
  for (const Case& c : cases) {
    for (const std::string& folder : {q1, ziel}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
    }
    writeSource(q1, {{field(1, 0, "Alt", 1)}});
    writeSource(q2, {{field(1, 0, "B", 2)}});
    const Bytes staged = field(1, 0, "Neu", 1);
    const std::string temp = ".schlagmerge-SCHL2009.DAT.tmp-abc123";
    const std::string keep = ".schlagmerge-SCHL2009.DAT.alt";
    writeBytes(file(q1, temp), staged);
    std::filesystem::create_hard_link(file(q1, "SCHL2009.DAT"), file(q1, keep));
    JournalStep step{JournalStep::Kind::Replace,          "SCHL2009.DAT",           temp, {}, keep,
                     nameStamp(file(q1, "SCHL2009.DAT")), nameStamp(file(q1, temp))};
    const std::string journal = formatJournal({step});
    writeBytes(file(q1, FolderTransaction::kJournalName), Bytes(journal.begin(), journal.end()));
    Bytes edited = readBytes(file(q1, "SCHL2009.DAT"));
    if (c.editedSince) {
      const Bytes more = field(2, 0, "Dazu", 2);
      edited.insert(edited.end(), more.begin(), more.end());
      writeBytes(file(q1, "SCHL2009.DAT"), edited);
    }
    program = std::make_unique<ProgramRun>(root / "prog", ui, RegionalSettings{});
    protocol.clear();

    ASSERT_EQ(merge().end, MergeEnd::Written) << c.name;
    ASSERT_GE(protocol.size(), 1 + c.lines.size()) << c.name;
    EXPECT_EQ(Lines(protocol.begin() + 1, protocol.begin() + 1 + c.lines.size()), c.lines)
        << c.name;
    EXPECT_EQ(readBytes(file(q1, "SCHL2009.DAT")), c.editedSince ? edited : staged) << c.name;
    EXPECT_EQ(listDataFolder(q1), Lines{"SCHL2009.DAT"}) << c.name;
  }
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
  EXPECT_TRUE(listDataFolder(ziel).empty());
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

// Private sources stay private in a new target: the folder made on request takes no bit that
// source 1's folder lacks, each file none that a source file of its name lacks (the lease file,
// which neither source has, goes by the field files), and the umask still applies.
TEST_F(MergeTest, ANewTargetIsNoMoreOpenThanTheSourcesItIsMadeFrom) {
  SKIP_ON_WINDOWS("no permission bits");
  writeSource(q1, {{field(1, 0, "A", 1)}, {work(1)}});
  writeSource(q2, {{field(1, 0, "B", 2)}, {work(1)}, {part(1)}});
  const auto chmod = [](const std::string& path, mode_t mode) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  };
  chmod(q1, 02710);
  chmod(file(q1, "SCHL2009.DAT"), 0640);
  chmod(file(q2, "SCHL2009.DAT"), 0604);
  chmod(file(q1, "ARB2009.DAT"), 0600);
  chmod(file(q2, "ARB2009.DAT"), 04755);
  chmod(file(q2, "FLUR2009.DAT"), 0666);
  std::filesystem::remove(ziel);
  const std::string target = ziel + "/neu";
  MergeInput in = input();
  in.target = target;
  ui.answer(BoxResult::Yes);
  const mode_t mask = ::umask(002);
  const MergeResult r = merge(in);
  ::umask(mask);
  ASSERT_EQ(r.end, MergeEnd::Written);
  const auto modeOf = [](const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  EXPECT_EQ(modeOf(ziel), 0710u);
  EXPECT_EQ(modeOf(target), 0710u);
  EXPECT_EQ(modeOf(file(target, "SCHL2009.DAT")), 0600u);
  EXPECT_EQ(modeOf(file(target, "ARB2009.DAT")), 0600u);
  EXPECT_EQ(modeOf(file(target, "FLUR2009.DAT")), 0664u);
  EXPECT_EQ(modeOf(file(target, "Verpaech.dat")), 0600u);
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
  // Source 1's lease file is read with its year files and told after its field lines.
  fileseam::arm(
      {.kind = FileOp::Read, .nth = c.failingRead, .pathContains = pathIn(q1, "Verpaech.dat")});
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
  EXPECT_TRUE(listDataFolder(ziel).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeLeaseReadFailureTest,
                         ::testing::Values(LeaseReadFailureCase{"first_read", 2, 1},
                                           // Large enough to be read in more than one block.
                                           LeaseReadFailureCase{"later_block", 48500, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The work and parcel records pass from the sources' files into the target's only when the target
// is saved, from the files the load read and checked, kept open until then. One that another
// program wrote to since, or that fails to be read then, ends the run with the file named and
// nothing written; one whose name another save has given to a new file meanwhile is merged as it
// was read.
struct SourceAfterCheckCase {
  const char* name;
  const char* source;  // "1" or "2"
  const char* file;
  // What happens to the file once both sources are read; the reason the protocol gives (none:
  // the run writes the target); a fault armed before the run.
  std::function<void(const std::string& path)> change;
  std::function<std::string(const std::string& path)> reason;
  std::function<void(const std::string& path)> arm = [](const std::string&) {};
  bool replacesTheFile = false;
};
void PrintTo(const SourceAfterCheckCase& c, std::ostream* os) {
  *os << c.name;
}

class MergeSourceAfterCheckTest : public MergeTest,
                                  public ::testing::WithParamInterface<SourceAfterCheckCase> {};

TEST_P(MergeSourceAfterCheckTest, TakesTheFileAsReadOrEndsTheRunWithNothingWritten) {
  const SourceAfterCheckCase& c = GetParam();
  const SourceData s1{{field(1, 0, "A", 1)}, {work(1), work(1, 0, 7)}, {part(1)}};
  const SourceData s2{{field(1, 0, "B", 2)}, {work(1)}, {part(1), part(1, 0, 8)}};
  writeSource(q1, s1);
  writeSource(q2, s2);
  writeBytes(file(ziel, "Verpaech.dat"), patternBytes(175, 9));
  const Snapshot before = snapshot(ziel);
  if (!kReplacesOpenFiles && c.replacesTheFile)
    SKIP_ON_WINDOWS("a file that a program holds open cannot be replaced there");
  // As the program names it, with the system's separator.
  const std::string path = pathIn(std::string(c.source) == "1" ? q1 : q2, c.file);
  onLine = [&](const std::string& line) {
    if (line.rfind("Aus Quelle2", 0) == 0) c.change(path);
  };
  ui.answerOk();
  c.arm(path);

  const MergeResult r = merge();
  fileseam::disarm();

  if (!c.reason) {
    ASSERT_EQ(r.end, MergeEnd::Written);
    EXPECT_EQ(readBytes(file(ziel, "ARB2009.DAT")), joined(s1.works, shifted(s2.works, 1)));
    EXPECT_EQ(readBytes(file(ziel, "FLUR2009.DAT")), joined(s1.parts, shifted(s2.parts, 1)));
    return;
  }
  EXPECT_EQ(r.end, MergeEnd::SaveFailed);
  EXPECT_EQ(ui.texts(), Lines{"Schlagdaten konnten nicht gespeichert werden!"});
  ASSERT_GE(protocol.size(), 3u);
  EXPECT_EQ(protocol[protocol.size() - 3],
            std::string("!!! Fehler beim Speichern von ") + c.file + " !!!");
  EXPECT_EQ(protocol[protocol.size() - 2], "    " + c.reason(path));
  EXPECT_EQ(protocol.back(), "!!! Nichts gespeichert: der Zielordner ist unverändert !!!");
  EXPECT_EQ(snapshot(ziel), before);
}

std::string changedReason(const std::string& path) {
  return "Die Datei " + path + " wurde nach dem Lesen von einem anderen Programm verändert";
}

// Another record written at the file's end, where the load read it.
void appendWork(const std::string& path) {
  Bytes b = readBytes(path);
  const Bytes more = work(1, 0, 9);
  b.insert(b.end(), more.begin(), more.end());
  writeBytes(path, b);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeSourceAfterCheckTest,
    ::testing::Values(SourceAfterCheckCase{"work_file_of_source_1_written_to", "1", "ARB2009.DAT",
                                           appendWork, changedReason},
                      SourceAfterCheckCase{"parcel_file_of_source_2_replaced",
                                           "2",
                                           "FLUR2009.DAT",
                                           [](const std::string& path) {
                                             writeBytes(path + ".neu", concat({part(1, 0, 60)}));
                                             std::filesystem::rename(path + ".neu", path);
                                           },
                                           {},
                                           [](const std::string&) {},
                                           true},
                      SourceAfterCheckCase{
                          "work_file_of_source_2_failing", "2", "ARB2009.DAT",
                          [](const std::string&) {},
                          [](const std::string& path) {
                            return "Die Datei " + path +
                                   " konnte nicht gelesen werden: Ein-/Ausgabefehler";
                          },
                          [](const std::string& path) {
                            // The load reads it in one call, the save in the next.
                            fileseam::arm({.kind = FileOp::Read, .nth = 2, .pathContains = path});
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
