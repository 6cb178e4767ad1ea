// Every way a merge run ends is told by one closing protocol line (and logged), and a target that
// is one of the sources is refused before anything is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

#include "cp1252.h"
#include "file_seam.h"
#include "folder_transaction.h"
#include "merge_fixture.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kNotWritten = "Zielordner nicht geschrieben: ";

class MergeEndingTest;

struct EndingCase {
  const char* name;
  // Changes the fixture's folders (both sources hold one field of 2009, the target is empty) and
  // the input, and queues the answers.
  std::function<void(MergeEndingTest&, MergeInput&)> arrange;
  std::optional<MergeEnd> end;  // none: the failure goes on up to the front end
  std::string closing;
};
void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class MergeEndingTest : public MergeTest, public ::testing::WithParamInterface<EndingCase> {
 public:
  using MergeTest::onLine;
  using MergeTest::q1;
  using MergeTest::q2;
  using MergeTest::root;
  using MergeTest::ui;
  using MergeTest::ziel;
  std::optional<FolderTransaction> otherRun;
};

TEST_P(MergeEndingTest, EndsWithOneClosingLineThatIsAlsoLogged) {
  const EndingCase& c = GetParam();
  writeSource(q1, {{field(1, 0, "A", 1)}, {work(1)}, {part(1)}, patternBytes(175, 1)});
  writeSource(q2, {{field(1, 0, "B", 2)}});
  MergeInput in = input();
  c.arrange(*this, in);
  const Snapshot before1 = snapshot(q1), before2 = snapshot(q2);
  Snapshot beforeZiel = snapshot(ziel);
  program->log().LogLevel = 4;

  std::optional<MergeResult> r;
  bool escaped = false;
  try {
    r = merge(in);
  } catch (const std::exception&) {
    escaped = true;
  }
  fileseam::disarm();
  otherRun.reset();
  beforeZiel.erase(FolderLock::kLockName);

  EXPECT_EQ(escaped, !c.end.has_value());
  if (r) {
    EXPECT_EQ(r->end, c.end);
  }
  ASSERT_FALSE(protocol.empty());
  EXPECT_EQ(protocol.back(), c.closing);
  const auto closings = std::count_if(protocol.begin(), protocol.end(), [](const std::string& l) {
    return l.starts_with(kNotWritten) || l.starts_with("Zusammenführen abgebrochen") ||
           l.starts_with("!!! Nichts") || l.starts_with("!!! Speichern unterbrochen") ||
           l.ends_with("abgespeichert");
  });
  EXPECT_EQ(closings, 1);
  EXPECT_NE(logText().find("ABLAUF Zusammenführen beendet: " + c.closing), std::string::npos)
      << logText();
  EXPECT_EQ(snapshot(q1), before1);
  EXPECT_EQ(snapshot(q2), before2);
  // A save interrupted during its commit, or a failure after it, may have changed the target.
  if (c.end != MergeEnd::Written && c.closing.find("unterbrochen") == std::string::npos &&
      c.closing.find("abgebrochen") == std::string::npos) {
    EXPECT_EQ(snapshot(ziel), beforeZiel);
  }
}

const Bytes kHugeFlur =
    makeFlur({.index = 1, .gesamt = std::ldexp(1.0L, 126), .teilflaeche = std::ldexp(1.0L, 126)});

// A save of an earlier run that the target's journal binds to complete; the next save does it.
void leaveInterruptedSave(const std::string& folder) {
  writeBytes(folder + "/.Verpaech.dat.tmp-abc123", patternBytes(175, 7));
  const std::string journal = "R\t.Verpaech.dat.tmp-abc123\tVerpaech.dat\nEND\n";
  writeBytes(folder + "/" + FolderTransaction::kJournalName, Bytes(journal.begin(), journal.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeEndingTest,
    ::testing::Values(
        EndingCase{"written", [](MergeEndingTest&, MergeInput&) {}, MergeEnd::Written,
                   "Zusammengeführte Schlagliste abgespeichert"},
        EndingCase{"no_folder",
                   [](MergeEndingTest& t, MergeInput& in) {
                     in.folder2.clear();
                     t.ui.answerOk();
                   },
                   MergeEnd::Refused, kNotWritten + "Ordner nicht angegeben"},
        EndingCase{"missing_source",
                   [](MergeEndingTest& t, MergeInput& in) {
                     in.folder1 = t.root / "fehlt";
                     t.ui.answerOk();
                   },
                   MergeEnd::Refused, kNotWritten + "Quellordner nicht vorhanden"},
        EndingCase{"same_sources",
                   [](MergeEndingTest& t, MergeInput& in) {
                     in.folder2 = t.q1;
                     t.ui.answerOk();
                   },
                   MergeEnd::Refused, kNotWritten + "Quelle 1 und Quelle 2 sind derselbe Ordner"},
        EndingCase{"target_is_source_2",
                   [](MergeEndingTest& t, MergeInput& in) {
                     in.target = t.q2;
                     t.ui.answerOk();
                   },
                   MergeEnd::Refused, kNotWritten + "derselbe Ordner wie Quelle 2"},
        EndingCase{"no_year",
                   [](MergeEndingTest& t, MergeInput& in) {
                     in.year.reset();
                     t.ui.answerOk();
                   },
                   MergeEnd::Refused, kNotWritten + "kein Erntejahr"},
        EndingCase{"no_data_in_source_1",
                   [](MergeEndingTest& t, MergeInput& in) {
                     in.year = kYear + 1;
                     t.ui.answerOk();
                   },
                   MergeEnd::Refused, kNotWritten + "keine Daten in Quelle 1"},
        EndingCase{"no_data_in_source_2",
                   [](MergeEndingTest& t, MergeInput& in) {
                     writeSource(t.q1, {{field(1, 0, "A", 1)}}, kYear + 1);
                     in.year = kYear + 1;
                     t.ui.answerOk();
                   },
                   MergeEnd::Refused, kNotWritten + "keine Daten in Quelle 2"},
        EndingCase{"unreadable_source_file",
                   [](MergeEndingTest& t, MergeInput&) {
                     fileseam::arm({.kind = FileOp::Read, .nth = 1, .pathContains = "ARB2009"});
                     t.ui.answerOk(2);  // the load's box, then the merge's
                   },
                   MergeEnd::Refused, kNotWritten + "eine Quelldatei konnte nicht gelesen werden"},
        EndingCase{"unreadable_lease_file",
                   [](MergeEndingTest& t, MergeInput&) {
                     fileseam::arm({.kind = FileOp::Read, .nth = 1, .pathContains = "Verpaech"});
                     t.ui.answerOk();
                   },
                   MergeEnd::Refused, kNotWritten + "eine Quelldatei konnte nicht gelesen werden"},
        EndingCase{"indices_out_of_range",
                   [](MergeEndingTest& t, MergeInput&) {
                     writeSource(t.q2, {{field(32767, 0, "B", 2)}});
                     t.ui.answerOk();
                   },
                   MergeEnd::Refused, kNotWritten + "Schlagindizes von Quelle 2 zu groß"},
        EndingCase{"creating_declined",
                   [](MergeEndingTest& t, MergeInput& in) {
                     in.target = t.root / "neu";
                     t.ui.answer(BoxResult::No);
                   },
                   MergeEnd::Refused, kNotWritten + "Anlegen abgelehnt"},
        EndingCase{"overwrite_declined",
                   [](MergeEndingTest& t, MergeInput&) {
                     writeSource(t.ziel, {{field(9, 0, "Alt", 9)}});
                     t.ui.answer(BoxResult::No);
                   },
                   MergeEnd::OverwriteDeclined, kNotWritten + "Überschreiben abgelehnt"},
        // A terminal's question that got neither word is no decision of the user's.
        EndingCase{"overwrite_not_understood",
                   [](MergeEndingTest& t, MergeInput&) {
                     writeSource(t.ziel, {{field(9, 0, "Alt", 9)}});
                     t.ui.answer(BoxResult::NotUnderstood);
                   },
                   MergeEnd::OverwriteDeclined, kNotWritten + "Antwort nicht verstanden"},
        EndingCase{"creating_without_answer",
                   [](MergeEndingTest& t, MergeInput& in) {
                     in.target = t.root / "neu";
                     t.ui.answer(BoxResult::NoAnswer);
                   },
                   MergeEnd::Refused, kNotWritten + "keine Antwort"},
        EndingCase{"locked",
                   [](MergeEndingTest& t, MergeInput&) {
                     t.otherRun.emplace(t.ziel);
                     t.ui.answerOk();
                   },
                   MergeEnd::Locked,
                   kNotWritten + "ein anderer Programmlauf schreibt gerade hinein"},
        EndingCase{"failed_save",
                   [](MergeEndingTest& t, MergeInput&) {
                     fileseam::arm({FileOp::Write, 1, true, false, "-SCHL2009.DAT.tmp"});
                     t.ui.answerOk();
                   },
                   MergeEnd::SaveFailed,
                   "!!! Nichts gespeichert: der Zielordner ist unverändert !!!"},
        EndingCase{"interrupted_save",
                   [](MergeEndingTest& t, MergeInput&) {
                     // The work file cannot be renamed, nor the field file back again.
                     writeBytes(t.ziel + "/SCHL2009.DAT", field(7, 0, "Alt", 9));
                     fileseam::arm({FileOp::Rename, 2, true, false, "2009.DAT"});
                     t.ui.answer(BoxResult::Yes).answerOk();
                   },
                   MergeEnd::SaveFailed,
                   "!!! Speichern unterbrochen: der nächste Lauf in diesen Zielordner "
                   "vervollständigt es !!!"},
        // A failure no stage handles goes on to the front end, after its closing line.
        EndingCase{"failure_before_writing",
                   [](MergeEndingTest& t, MergeInput&) {
                     writeRecords(t.q1 + "/FLUR2009.DAT", {kHugeFlur, kHugeFlur});
                   },
                   std::nullopt, kNotWritten + "Gleitkommaüberlauf"},
        // Once the target is being written, the line does not claim it untouched.
        EndingCase{"failure_while_writing",
                   [](MergeEndingTest& t, MergeInput&) {
                     leaveInterruptedSave(t.ziel);
                     t.onLine = [](const std::string& line) {
                       if (line.starts_with("Unterbrochenes Speichern"))
                         throw std::runtime_error("Abbruch");
                     };
                   },
                   std::nullopt, "Zusammenführen abgebrochen: Abbruch"}),
    [](const auto& info) { return std::string(info.param.name); });

// Merged into one of its sources, a folder would lose its own data to the merge and gain the other
// source's fields again with every run: refused whichever way the folder is named, before
// anything is read.
TEST_F(MergeTest, ATargetThatIsASourceIsRefusedBeforeAnythingIsRead) {
  writeSource(q1, {{field(1, 0, "A", 1)}});
  writeSource(q2, {{field(1, 0, "B", 2)}});
  const Snapshot before1 = snapshot(q1), before2 = snapshot(q2);
  program->log().LogLevel = 15;
#ifdef _WIN32
  // Windows names differ only in more than case.
  const std::string other1 = root / "QUELLE1\\", other2 = root / "quelle2";
#else
  fs::create_directory_symlink(q1, root / "Link1");
  fs::create_directory_symlink(q2, root / "Link2");
  const std::string other1 = root / "Link1", other2 = root / "Link2";
#endif
  for (const auto& [target, which] :
       {std::pair{q1, '1'}, {q2, '2'}, {other1, '1'}, {other2, '2'}}) {
    MergeInput in = input();
    in.target = target;
    ui.boxes.clear();
    protocol.clear();
    ui.answerOk();

    EXPECT_EQ(merge(in).end, MergeEnd::Refused) << target;
    EXPECT_EQ(ui.texts(),
              Lines{std::string("Der Zielordner ist derselbe Ordner wie Quelle ") + which + "."});
    EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
    EXPECT_EQ(protocol, Lines{kNotWritten + "derselbe Ordner wie Quelle " + std::string(1, which)});
  }
  EXPECT_EQ(snapshot(q1), before1);
  EXPECT_EQ(snapshot(q2), before2);
  EXPECT_EQ(logText().find("Schlagliste einlesen"), std::string::npos);
}

// The log keeps each question with the answer the user gave, on one line.
TEST_F(MergeTest, EachAnswerIsLogged) {
  const Bytes a = field(1, 0, "Acker", 11);
  writeSource(q1, {{a, a}});  // a duplicate the check offers to remove
  writeSource(q2, {{field(1, 0, "B", 2)}});
  writeSource(ziel, {{field(9, 0, "Alt", 9)}});
  program->log().LogLevel = 4;
  ui.answer(BoxResult::Yes).answer(BoxResult::No).answer(BoxResult::NotUnderstood);

  EXPECT_EQ(merge().end, MergeEnd::OverwriteDeclined);

  const std::string log = logText();
  for (const std::string line :
       {"Frage: Der Datensatz vom Schlag Ackerist mehrfach vorhanden Soll dieser Fehler beseitigt "
        "werden? Antwort: Ja",
        "Frage: Korrigierte Daten sofort abspeichern? Antwort: Nein",
        "Frage: Schlagdaten zu 2009 sind bereits im Zielverzeichnis enthalten. Überschreiben? "
        "Antwort: Nein (Antwort nicht verstanden)"})
    EXPECT_NE(log.find("ABLAUF " + line), std::string::npos) << line << "\n" << log;
}

}  // namespace
