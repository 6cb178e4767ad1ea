// The built schlagmerge-cli, run as a user would: a copy of it in a fresh folder (its INI file
// and log go beside it), fixture data folders next to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "conventions.h"
#include "cp1252.h"
#include "file_services.h"
#include "fixture_records.h"
#include "folder_transaction.h"
#include "program_process.h"
#include "system_traits.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

Lines linesOf(const std::string& text) {
  Lines out;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    out.push_back(text.substr(start, nl - start));
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

std::map<std::string, Bytes> snapshot(const std::string& folder) {
  std::map<std::string, Bytes> s;
  for (const std::string& name : listDataFolder(folder)) s[name] = readBytes(folder + "/" + name);
  return s;
}

void writeYear(const std::string& folder, int year, const std::vector<Bytes>& fields) {
  writeRecords(folder + "/SCHL" + std::to_string(year) + ".DAT", fields);
}

const std::string kOverwrite =
    "Bestätigen: Schlagdaten zu 2009 sind bereits im Zielverzeichnis enthalten. Überschreiben? "
    "[j/n] ";

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    fs::copy_file(SCHLAGMERGE_CLI, program);
    for (const std::string* f : {&q1, &q2, &ziel}) fs::create_directory(*f);
    // Source 1 holds 2007 and 2009, so 2009 is the year the window would offer.
    writeYear(q1, 2007, {makeSchlag({1, 0, "Alt", 0, 1, 1})});
    writeYear(q1, 2009,
              {makeSchlag({1, 0, Text("Große Breite"), 0, 11, 2}),
               makeSchlag({2, 0, "Wiese", 0, 12, 3})});
    writeBytes(q1 + "/Verpaech.dat", patternBytes(175, 4));
    writeYear(q2, 2009, {makeSchlag({1, 0, Text("Hofstück"), 0, 21, 5})});
  }

  ProcessOutcome run(const Lines& args, const std::optional<std::string>& input = std::nullopt) {
    return runProgram(program, args, input, io.path());
  }

  // The program as the history line names it, outside the command path: its full path as the
  // system spells it, on Windows in quotes.
  std::string typedProgram() const {
    if (!kWindowsSystem) return program;
    std::string path = program;
    std::replace(path.begin(), path.end(), '/', '\\');
    return '"' + path + '"';
  }

  // The line that closes a merge that wrote the fixture's sources into target.
  std::string summary(const std::string& target = {}) const {
    return "Geschrieben: 3 Schläge, 0 Arbeitsdaten, 0 Flurstücke, 1 Pachtdaten nach " +
           (target.empty() ? ziel : target) + "\n";
  }

  TempFolder root, io;
  const std::string program = root / "schlagmerge-cli";
  const std::string q1 = root / "Quelle1", q2 = root / "Quelle2", ziel = root / "Ziel";
};

TEST_F(CliTest, MergeWritesTheProtocolInUtf8AndKeepsItsFilesBesideTheProgram) {
  const ProcessOutcome o = run({"merge", q1, q2, ziel, "--year", "2009"});

  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, summary());
  EXPECT_EQ(o.out,
            "Schläge zusammenführen vom Erntejahr 2009\n"
            "Aus Quelle1 2 Schläge gelesen\n"
            "Schlag Große Breite in neuen Datensatz übernommen\n"
            "Schlag Wiese in neuen Datensatz übernommen\n"
            "  größter Indexwert = 2\n"
            "Aus Quelle2 1 Schlaege gelesen\n"
            "Schlag Hofstück/0in neuen Datensatz übernommen\n"
            "  interner Schlagindex des Schlages von 1 auf 3 geändert\n"
            "Der vorherige Stand ist in " +
                pathIn(ziel, ".schlagmerge-verlauf") +
                " aufbewahrt; zurückholen mit: " + typedProgram() + " restore \"" + ziel +
                "\"\n"
                "Zusammengeführte Schlagliste abgespeichert\n");
  EXPECT_EQ(listDataFolder(ziel), (Lines{"SCHL2009.DAT", "Verpaech.dat"}));
  EXPECT_EQ(readBytes(ziel + "/SCHL2009.DAT").size(), 3 * SchlagLayout::Size);
  EXPECT_TRUE(fs::exists(root / "schlagmerge-cli.INI"));
  EXPECT_TRUE(fs::exists(root / "Log/schlagmerge-cli.log"));
}

// A link under the log file's name, to a file elsewhere, does not make that file grow: the
// merge goes on without its log.
TEST_F(CliTest, ALinkedLogFileLeavesWhatItLeadsToAlone) {
  fs::create_directory(root / "Log");
  writeBytes(root / "fremd.txt", {'x'});
  try {
    fs::create_symlink(root / "fremd.txt", root / "Log/schlagmerge-cli.log");
  } catch (const fs::filesystem_error& e) {
    GTEST_SKIP() << "no symbolic links here: " << e.what();
  }
  EXPECT_EQ(run({"merge", q1, q2, ziel, "--year", "2009"}).status, 0);
  EXPECT_EQ(readBytes(root / "fremd.txt"), Bytes{'x'});
  EXPECT_TRUE(fs::is_symlink(root / "Log/schlagmerge-cli.log"));
  EXPECT_EQ(listDataFolder(root / "Log"), Lines{"schlagmerge-cli.log"});
}

// Each row: the command line after the three folders, what stdin holds, whether the target
// already holds the year, and what the user sees.
struct MergeCase {
  const char* name;
  Lines options;
  std::optional<std::string> input;
  bool targetHoldsYear;
  int status;
  std::string err;
  std::string lastLine;  // of stdout
};
void PrintTo(const MergeCase& c, std::ostream* os) {
  *os << c.name;
}

class CliMergeTest : public CliTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(CliMergeTest, AnswersQuestionsAndEndsWithItsStatus) {
  const MergeCase& c = GetParam();
  if (c.targetHoldsYear) writeYear(ziel, 2009, {makeSchlag({7, 0, "Ziel", 0, 7, 9})});
  const auto before = snapshot(ziel);
  Lines args{"merge", q1, q2, ziel};
  args.insert(args.end(), c.options.begin(), c.options.end());

  const ProcessOutcome o = run(args, c.input);

  EXPECT_EQ(o.status, c.status);
  EXPECT_EQ(o.err, c.status == 0 ? c.err + summary() : c.err);
  EXPECT_EQ(linesOf(o.out).back(), c.lastLine);
  if (c.status != 0) {
    EXPECT_EQ(snapshot(ziel), before);
  }
}

const std::string kSaved = "Zusammengeführte Schlagliste abgespeichert";
const std::string kNotWritten = "Zielordner nicht geschrieben: ";
const std::string kDeclined = kNotWritten + "Überschreiben abgelehnt";
const std::string kAskAgain = "Bitte j oder n eingeben [j/n] ";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliMergeTest,
    ::testing::Values(
        MergeCase{"year_as_the_window_offers", {}, {}, false, 0, "", kSaved},
        MergeCase{"answer_j", {}, "j\n", true, 0, kOverwrite, kSaved},
        MergeCase{"answer_Yes", {}, "Yes\n", true, 0, kOverwrite, kSaved},
        MergeCase{"answer_blank_ja", {}, " JA \n", true, 0, kOverwrite, kSaved},
        MergeCase{"answer_n", {}, "n\n", true, 1, kOverwrite, kDeclined},
        MergeCase{"answer_asked_again", {}, "ok\nyes\n", true, 0, kOverwrite + kAskAgain, kSaved},
        MergeCase{"answer_never_understood",
                  {},
                  "jein\nvielleicht\n\nj\n",
                  true,
                  1,
                  kOverwrite + kAskAgain + kAskAgain + "Nicht verstanden: Nein\n",
                  kNotWritten + "Antwort nicht verstanden"},
        MergeCase{"end_of_input",
                  {},
                  std::nullopt,
                  true,
                  1,
                  kOverwrite + "\n",
                  kNotWritten + "keine Antwort"},
        MergeCase{"option_yes", {"--yes"}, "n\n", true, 0, kOverwrite + "j\n", kSaved},
        MergeCase{"option_no", {"--no"}, "j\n", true, 1, kOverwrite + "n\n", kDeclined},
        MergeCase{"source2_without_year",
                  {"--year=2007"},
                  {},
                  false,
                  1,
                  "Information: In Quelle 2 sind keine Daten zum Jahr 2007 vorhanden.\n",
                  "Zielordner nicht geschrieben: keine Daten in Quelle 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, MergeEndsWithoutWritingWhenTheRunRefuses) {
  struct Case {
    Lines args;
    std::string err;
    std::string out;
  };
  TempFolder noYears;
  for (const Case& c :
       {Case{{"merge", noYears.path(), q2, ziel},
             "Fehler: Eine Jahreseingabe fehlt oder es stehen keine Daten zur Verfügung\n",
             "Zielordner nicht geschrieben: kein Erntejahr\n"},
        Case{{"merge", "", q2, ziel, "--year", "2009"},
             "Fehler: Für Quelle 1 ist kein Ordner angegeben.\n",
             "Zielordner nicht geschrieben: Ordner nicht angegeben\n"},
        Case{{"merge", q1, q2, "", "--year", "2009"},
             "Fehler: Für das Ziel ist kein Ordner angegeben.\n",
             "Zielordner nicht geschrieben: Ordner nicht angegeben\n"}}) {
    const ProcessOutcome o = run(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, c.out);
    EXPECT_TRUE(listDataFolder(ziel).empty());
  }
}

// A merge into one of its sources is refused before anything is read, however the folder is named.
TEST_F(CliTest, ATargetThatIsASourceIsRefused) {
  const auto before1 = snapshot(q1), before2 = snapshot(q2);
#ifdef _WIN32
  const std::string link1 = root / "QUELLE1", link2 = root / "quelle2\\";
#else
  const std::string link1 = root / "Link1", link2 = root / "Link2";
  fs::create_directory_symlink(q1, link1);
  fs::create_directory_symlink(q2, link2);
#endif
  for (const auto& [target, which] : {std::pair{q1, "1"}, {q2, "2"}, {link1, "1"}, {link2, "2"}}) {
    const ProcessOutcome o = run({"merge", q1, q2, target, "--year", "2009", "--yes"});
    EXPECT_EQ(o.status, 1) << target;
    EXPECT_EQ(o.err, std::string("Fehler: Der Zielordner ist derselbe Ordner wie Quelle ") + which +
                         ".\n");
    EXPECT_EQ(o.out, std::string("Zielordner nicht geschrieben: derselbe Ordner wie Quelle ") +
                         which + "\n");
  }
  EXPECT_EQ(snapshot(q1), before1);
  EXPECT_EQ(snapshot(q2), before2);
}

// A source folder that is not there is told as such before anything is read; a target folder
// that is not there is made on Yes.
TEST_F(CliTest, MissingFoldersAreToldOrMadeOnYes) {
  const std::string fehlt = root / "fehlt", neu = root / "neu/Ziel";
  const std::string omega = root / "Neu_\u03A9";  // a name Windows-1252 cannot spell
  const std::string create =
      "Bestätigen: Der Zielordner " + neu + " ist nicht vorhanden. Anlegen? [j/n] ";
  struct Case {
    const char* name;
    Lines args;
    std::optional<std::string> input;
    int status;
    std::string err;
    bool created;
  };
  const Case cases[] = {
      {"source 1",
       {"merge", fehlt, q2, ziel},
       {},
       1,
       "Fehler: Der Ordner " + fehlt + " (Quelle 1) ist nicht vorhanden.\n",
       false},
      {"source 2",
       {"merge", q1, fehlt, ziel},
       {},
       1,
       "Fehler: Der Ordner " + fehlt + " (Quelle 2) ist nicht vorhanden.\n",
       false},
      {"source 1 beyond Windows-1252",
       {"merge", omega, q2, ziel},
       {},
       1,
       "Fehler: Der Ordner " + omega + " (Quelle 1) ist nicht vorhanden.\n",
       false},
      {"target, j", {"merge", q1, q2, neu}, "j\n", 0, create + summary(neu), true},
      {"target, n", {"merge", q1, q2, neu}, "n\n", 1, create, false},
      {"target, --yes",
       {"merge", q1, q2, neu, "--yes"},
       {},
       0,
       create + "j\n" + summary(neu),
       true},
      {"target, --no", {"merge", q1, q2, neu, "--no"}, {}, 1, create + "n\n", false},
  };
  for (const Case& c : cases) {
    fs::remove_all(root / "neu");
    const ProcessOutcome o = run(c.args, c.input);
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_EQ(o.err, c.err) << c.name;
    EXPECT_EQ(fs::exists(neu + "/SCHL2009.DAT"), c.created) << c.name;
    if (c.status == 1) {
      EXPECT_FALSE(fs::exists(root / "neu")) << c.name;
      EXPECT_TRUE(listDataFolder(ziel).empty()) << c.name;
    }
  }
}

TEST_F(CliTest, MergeIntoAFolderThatCannotBeMadeEndsWithStatus3) {
  writeBytes(root / "Datei", {1});
  const ProcessOutcome o = run({"merge", q1, q2, root / "Datei/Ziel", "--year", "2009", "--yes"});

  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(linesOf(o.err).back(), "Fehler: Schlagdaten konnten nicht gespeichert werden!");
  const Lines lines = linesOf(o.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "!!! Fehler beim Speichern von SCHL2009.DAT !!!");
  EXPECT_EQ(lines[lines.size() - 2], "    Ein Teil des Pfades ist kein Ordner");
  EXPECT_EQ(lines.back(), "!!! Nichts gespeichert: der Zielordner ist unverändert !!!");
}

// A preview asks as usual, writes nothing into any data folder (not even the corrections the
// user says Yes to, nor a target folder to be made) and tells what a real run would write.
TEST_F(CliTest, DryRunWritesNothingAndTellsWhatItWouldWrite) {
  const Bytes a = makeSchlag({1, 0, "A", 0, 11, 2}), b = makeSchlag({2, 0, "B", 0, 12, 3});
  writeYear(q1, 2009, {a, b, a});  // a duplicate the check offers to remove and save
  writeYear(ziel, 2009, {makeSchlag({7, 0, "Ziel", 0, 7, 9})});
  writeBytes(ziel + "/Verpaech.dat", patternBytes(350, 8));
  const auto before1 = snapshot(q1), before2 = snapshot(q2), beforeZiel = snapshot(ziel);

  const ProcessOutcome o = run({"merge", q1, q2, ziel, "--year", "2009", "--dry-run", "--yes"});

  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(snapshot(q1), before1);
  EXPECT_EQ(snapshot(q2), before2);
  EXPECT_EQ(snapshot(ziel), beforeZiel);
  const Lines out = linesOf(o.out);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(Lines(out.end() - 2, out.end()),
            (Lines{"  interner Schlagindex des Schlages von 1 auf 3 geändert",
                   "Vorschau: nichts geschrieben"}));
  const Lines err = linesOf(o.err);
  ASSERT_GE(err.size(), 4u);
  EXPECT_EQ(Lines(err.end() - 4, err.end()),
            (Lines{"Vorschau: " + pathIn(ziel, "SCHL2009.DAT") + " würde nach " +
                       pathIn(ziel, "SCHL2009.bak") + " gesichert",
                   "Vorschau: " + pathIn(ziel, "SCHL2009.DAT") +
                       " würde geschrieben (3 Datensätze, 1527 Bytes)",
                   "Vorschau: " + pathIn(ziel, "Verpaech.dat") + " würde nach " +
                       pathIn(ziel, "Verpaech.bak") + " gesichert",
                   "Vorschau: " + pathIn(ziel, "Verpaech.dat") +
                       " würde geschrieben (1 Datensätze, 175 Bytes)"}));
  EXPECT_NE(o.err.find("Korrigierte Daten sofort abspeichern? [j/n] j"), std::string::npos);

  // Into a target that is not there yet.
  const std::string neu = root / "neu";
  const ProcessOutcome fresh = run({"merge", q1, q2, neu, "--year", "2009", "--dry-run", "--yes"});
  EXPECT_EQ(fresh.status, 0);
  EXPECT_FALSE(fs::exists(neu));
  EXPECT_NE(fresh.err.find("Vorschau: Ordner " + neu + " würde angelegt\n"), std::string::npos);
}

// Each row: how a preview ends, with the target holding the year or not there at all. A preview
// never writes, so every folder stays as it was whatever the answers.
struct DryRunCase {
  const char* name;
  Lines options;
  std::optional<std::string> input;
  enum class Target { Empty, HoldsYear, Missing } target;
  int status;
  std::string lastLine;  // of stdout
};
void PrintTo(const DryRunCase& c, std::ostream* os) {
  *os << c.name;
}

class CliDryRunTest : public CliTest, public ::testing::WithParamInterface<DryRunCase> {};

TEST_P(CliDryRunTest, EndsWithALineThatTellsHowAndWritesNothing) {
  const DryRunCase& c = GetParam();
  if (c.target == DryRunCase::Target::HoldsYear)
    writeYear(ziel, 2009, {makeSchlag({7, 0, "Ziel", 0, 7, 9})});
  const std::string target = c.target == DryRunCase::Target::Missing ? root / "neu" : ziel;
  const auto before1 = snapshot(q1), before2 = snapshot(q2), beforeZiel = snapshot(ziel);
  Lines args{"merge", q1, q2, target, "--dry-run"};
  args.insert(args.end(), c.options.begin(), c.options.end());

  const ProcessOutcome o = run(args, c.input);

  EXPECT_EQ(o.status, c.status);
  ASSERT_FALSE(o.out.empty());
  EXPECT_EQ(linesOf(o.out).back(), c.lastLine);
  EXPECT_EQ(snapshot(q1), before1);
  EXPECT_EQ(snapshot(q2), before2);
  EXPECT_EQ(snapshot(ziel), beforeZiel);
  EXPECT_FALSE(fs::exists(root / "neu"));
}

const std::string kPreview = "Vorschau: nichts geschrieben";
using DryTarget = DryRunCase::Target;

INSTANTIATE_TEST_SUITE_P(
    Cases, CliDryRunTest,
    ::testing::Values(DryRunCase{"would_write", {}, {}, DryTarget::Empty, 0, kPreview},
                      DryRunCase{"would_overwrite", {}, "j\n", DryTarget::HoldsYear, 0, kPreview},
                      DryRunCase{"would_create", {"--yes"}, {}, DryTarget::Missing, 0, kPreview},
                      DryRunCase{
                          "overwrite_declined", {}, "n\n", DryTarget::HoldsYear, 1, kDeclined},
                      DryRunCase{"overwrite_not_understood",
                                 {},
                                 "a\nb\nc\n",
                                 DryTarget::HoldsYear,
                                 1,
                                 kNotWritten + "Antwort nicht verstanden"},
                      DryRunCase{"overwrite_without_answer",
                                 {},
                                 {},
                                 DryTarget::HoldsYear,
                                 1,
                                 kNotWritten + "keine Antwort"},
                      DryRunCase{"creating_declined",
                                 {"--no"},
                                 {},
                                 DryTarget::Missing,
                                 1,
                                 kNotWritten + "Anlegen abgelehnt"},
                      DryRunCase{"source2_without_year",
                                 {"--year=2007"},
                                 {},
                                 DryTarget::Empty,
                                 1,
                                 kNotWritten + "keine Daten in Quelle 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row: a source folder made ready for one ending of a check, what the user answers, and
// the lines that close stdout.
struct CheckCase {
  const char* name;
  std::function<void(const std::string& folder)> arrange;
  Lines options;  // after the folder
  std::optional<std::string> input;
  int status;
  Lines closing;
  bool saved;                // the corrected year replaced the field file
  std::string errLast = {};  // when it matters: the last message
};
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class CliCheckTest : public CliTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CliCheckTest, EndsWithALineThatTellsHow) {
  const CheckCase& c = GetParam();
  if (c.arrange) c.arrange(q1);
  const Bytes fieldsBefore = readBytes(q1 + "/SCHL2009.DAT");
  Lines args{"check", q1};
  args.insert(args.end(), c.options.begin(), c.options.end());

  const ProcessOutcome o = run(args, c.input);

  EXPECT_EQ(o.status, c.status);
  const Lines out = linesOf(o.out);
  ASSERT_GE(out.size(), c.closing.size());
  EXPECT_EQ(Lines(out.end() - static_cast<std::ptrdiff_t>(c.closing.size()), out.end()), c.closing);
  if (!c.errLast.empty()) {
    EXPECT_EQ(linesOf(o.err).back(), c.errLast);
  }
  EXPECT_EQ(readBytes(q1 + "/SCHL2009.DAT") != fieldsBefore, c.saved);
}

const Bytes kAcker = makeSchlag({.index = 1, .name = "Acker", .betrNr = 11});
void withDuplicate(const std::string& folder) {
  writeYear(folder, 2009, {kAcker, kAcker});
}
const std::string kNotSaved = "Korrigierte Daten nicht gespeichert: ";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliCheckTest,
    ::testing::Values(
        CheckCase{"nothing_found",
                  {},
                  {"--year", "2009"},
                  {},
                  0,
                  {"Geprüft: keine Fehler gefunden"},
                  false},
        CheckCase{"areas_only_told",
                  [](const std::string& f) {
                    writeYear(f, 2009, {makeSchlag({.index = 1, .flaeche = 5})});
                    writeRecords(f + "/FLUR2009.DAT", {makeFlur({.index = 1})});
                  },
                  {"--year", "2009", "--yes"},
                  {},
                  0,
                  {"Geprüft: nichts korrigiert"},
                  false},
        CheckCase{"duplicate_kept",
                  withDuplicate,
                  {"--year", "2009", "--no"},
                  {},
                  0,
                  {"Geprüft: nichts korrigiert"},
                  false},
        CheckCase{"saved",
                  withDuplicate,
                  {"--year", "2009"},
                  "j\nj\n",
                  0,
                  {"Korrigierte Daten abgespeichert"},
                  true},
        CheckCase{"declined",
                  withDuplicate,
                  {"--year", "2009"},
                  "j\nn\n",
                  0,
                  {kNotSaved + "abgelehnt"},
                  false},
        CheckCase{"not_understood",
                  withDuplicate,
                  {"--year", "2009"},
                  "j\nx\nspeichern\n?\n",
                  0,
                  {kNotSaved + "Antwort nicht verstanden"},
                  false},
        CheckCase{"without_answer",
                  withDuplicate,
                  {"--year", "2009"},
                  "j\n",
                  0,
                  {kNotSaved + "keine Antwort"},
                  false},
        CheckCase{"partial_record",
                  [](const std::string& f) {
                    writeYear(f, 2009, {kAcker, kAcker, Bytes(100, 7)});
                  },
                  {"--year", "2009", "--yes"},
                  {},
                  0,
                  {kNotSaved + "eine Datei endet mit einem unvollständigen Datensatz"},
                  false},
        CheckCase{"save_failed",
                  [](const std::string& f) {
                    withDuplicate(f);
                    // A folder where the backup belongs cannot be replaced by it.
                    fs::create_directory(f + "/SCHL2009.bak");
                  },
                  {"--year", "2009", "--yes"},
                  {},
                  3,
                  {"!!! Korrigierte Daten nicht gespeichert: der Ordner ist unverändert !!!"},
                  false,
                  "Fehler: Schlagdaten konnten nicht gespeichert werden!"},
        CheckCase{"no_data_for_the_year",
                  {},
                  {"--year", "2008", "--no"},
                  {},
                  1,
                  {"Nicht geprüft: keine Daten zum Jahr 2008"},
                  false},
        CheckCase{"unreadable_file",
                  [](const std::string& f) { fs::create_directory(f + "/ARB2009.DAT"); },
                  {"--year", "2009", "--no"},
                  {},
                  1,
                  {"Nicht geprüft: eine Datei konnte nicht gelesen werden"},
                  false},
        // A failure no step handles (the sum of two areas beyond the Real's range).
        CheckCase{"failure",
                  [](const std::string& f) {
                    const Bytes huge = makeFlur({.index = 1,
                                                 .gesamt = std::ldexp(1.0L, 126),
                                                 .teilflaeche = std::ldexp(1.0L, 126)});
                    writeRecords(f + "/FLUR2009.DAT", {huge, huge});
                  },
                  {"--year", "2009", "--yes"},
                  {},
                  1,
                  {"Prüfung abgebrochen: Gleitkommaüberlauf"},
                  false,
                  "Fehler: Gleitkommaüberlauf"}),
    [](const auto& info) { return std::string(info.param.name); });

// The messages of a check that read nothing name the folder and the reason.
TEST_F(CliTest, CheckTellsWhetherTheYearCouldBeRead) {
  const auto before = snapshot(q1);
  // A work file that is there but is no file to read.
  const std::string broken = root / "Kaputt";
  fs::create_directory(broken);
  writeYear(broken, 2009, {makeSchlag({.index = 1})});
  fs::create_directory(broken + "/ARB2009.DAT");
  for (const auto& [folder, year, status, err] :
       {std::tuple{q1, "2009", 0, std::string()},
        std::tuple{q1, "2008", 1,
                   "Information: In " + q1 + " sind keine Daten zum Jahr 2008 vorhanden.\n"},
        std::tuple{broken, "2009", 1,
                   "Fehler: Die Datei " + pathIn(broken, "ARB2009.DAT") +
                       " konnte nicht gelesen werden: Ist ein Ordner\n"}}) {
    const ProcessOutcome o = run({"check", folder, "--year", year, "--no"});
    EXPECT_EQ(o.status, status) << year;
    EXPECT_EQ(linesOf(o.out).size(), 1u) << o.out;  // the closing line alone
    EXPECT_EQ(o.err, err);
  }
  EXPECT_EQ(snapshot(q1), before);
}

// A year file that ends in part of a record: `check` names it and the bytes, as a merge does,
// and reads the rest.
TEST_F(CliTest, CheckTellsTheBytesPastTheLastWholeRecordOfEachYearFile) {
  writeRecords(q1 + "/ARB2009.DAT", {makeArbeit({.index = 1})});
  writeRecords(q1 + "/FLUR2009.DAT", {makeFlur({.index = 1})});
  for (const auto& [name, recordSize, tail] :
       {std::tuple{"SCHL2009.DAT", 509, 100}, std::tuple{"ARB2009.DAT", 512, 1},
        std::tuple{"FLUR2009.DAT", 256, 255}}) {
    const std::string path = pathIn(q1, name);
    const Bytes whole = readBytes(path);
    Bytes cut = whole;
    cut.resize(whole.size() + static_cast<std::size_t>(tail), 0x55);
    writeBytes(path, cut);
    const ProcessOutcome o = run({"check", q1, "--year", "2009", "--no"});
    EXPECT_EQ(o.status, 0) << name;
    EXPECT_EQ(o.out, path + ": " + std::to_string(tail) + " Bytes am Ende sind kein ganzer " +
                         "Datensatz (" + std::to_string(recordSize) +
                         " Bytes je Datensatz)\nGeprüft: nichts korrigiert\n");
    EXPECT_EQ(readBytes(path), cut) << name;
    writeBytes(path, whole);
  }
}

// A failure that escapes the run (here the sum of two areas beyond the Real's range) is shown
// like any error and ends the command before anything is written.
TEST_F(CliTest, AFailureEscapingTheRunIsShownAndNothingIsWritten) {
  const Bytes huge =
      makeFlur({.index = 1, .gesamt = std::ldexp(1.0L, 126), .teilflaeche = std::ldexp(1.0L, 126)});
  writeRecords(q1 + "/FLUR2009.DAT", {huge, huge});
  const ProcessOutcome o = run({"merge", q1, q2, ziel, "--year", "2009"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(linesOf(o.err).back(), "Fehler: Gleitkommaüberlauf");
  EXPECT_EQ(linesOf(o.out).back(), "Zielordner nicht geschrieben: Gleitkommaüberlauf");
  EXPECT_TRUE(listDataFolder(ziel).empty());
}

// The checks ask, and on Yes the corrected year goes back into the folder with its backups.
TEST_F(CliTest, CheckSavesTheCorrectedYearOnYes) {
  const Bytes field = makeSchlag({.index = 1, .name = "Acker", .betrNr = 11});
  writeYear(q1, 2009, {field, field});
  const ProcessOutcome o = run({"check", q1, "--year", "2009"}, "j\nj\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err,
            "Warnung: Der Datensatz vom Schlag Ackerist mehrfach vorhanden\n"
            "Soll dieser Fehler beseitigt werden? [j/n] "
            "Bestätigen: Korrigierte Daten sofort abspeichern? [j/n] ");
  EXPECT_EQ(readBytes(q1 + "/SCHL2009.DAT").size(), SchlagLayout::Size);
  EXPECT_EQ(readBytes(q1 + "/SCHL2009.bak").size(), 2 * SchlagLayout::Size);
}

// The exit status tells about the target only: corrections the user saved into a source stay
// there when the target is then not written.
TEST_F(CliTest, CorrectionsSavedIntoASourceStayWhenTheTargetIsNotWritten) {
  const Bytes field = makeSchlag({.index = 1, .name = "Acker", .betrNr = 11});
  writeYear(q1, 2009, {field, field});
  writeYear(ziel, 2009, {makeSchlag({7, 0, "Ziel", 0, 7, 9})});
  const auto before = snapshot(ziel);
  const ProcessOutcome o = run({"merge", q1, q2, ziel, "--year", "2009"}, "j\nj\nn\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(linesOf(o.out).back(), kDeclined);
  EXPECT_EQ(readBytes(q1 + "/SCHL2009.DAT").size(), SchlagLayout::Size);
  EXPECT_EQ(readBytes(q1 + "/SCHL2009.bak"), concat({field, field}));
  EXPECT_EQ(snapshot(ziel), before);
}

// A folder another run writes is waited for a while; then nothing is read or written (status
// 1, as for a merge into it).
TEST_F(CliTest, CheckOfAFolderAnotherRunWritesReadsNothing) {
  const Bytes field = makeSchlag({.index = 1, .name = "Acker", .betrNr = 11});
  writeYear(q1, 2009, {field, field});
  const auto before = snapshot(q1);
  FolderTransaction other(q1);
  const ProcessOutcome o = run({"check", q1, "--year", "2009", "--yes"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(linesOf(o.err).back(), "Fehler: Der Ordner " + q1 +
                                       " wird gerade von einem anderen Programmlauf beschrieben.");
  EXPECT_EQ(o.out, "Nicht geprüft: ein anderer Programmlauf schreibt gerade hinein\n");
  auto now = snapshot(q1);
  now.erase(FolderLock::kLockName);
  EXPECT_EQ(now, before);
}

TEST_F(CliTest, YearsListsEveryYearWithAFieldFile) {
  writeYear(q2, 0, {});
  writeYear(q2, 65535, {});
  writeYear(q2, 2004, {});
  fs::create_directory(q2 + "/SCHL2010.DAT");  // a folder, not a field file

  const ProcessOutcome o = run({"years", q2});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "0\n2004\n2009\n65535\n");

  const ProcessOutcome missing = run({"years", root / "fehlt"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
}

// A folder copied from a Windows machine or a USB stick names its files in any case: the years
// are listed from them, the sources read, and the target's files replaced under the names they
// have, their backups beside them; no second file under the suite's spelling appears.
TEST_F(CliTest, AFieldFileNamedInAnotherCaseIsFoundAndReplacedUnderItsName) {
  SKIP_ON_WINDOWS("names that differ only in case are one name there");
  fs::rename(q1 + "/SCHL2009.DAT", q1 + "/schl2009.dat");
  fs::rename(q1 + "/Verpaech.dat", q1 + "/VERPAECH.DAT");
  fs::rename(q2 + "/SCHL2009.DAT", q2 + "/Schl2009.Dat");
  const Bytes earlier = makeSchlag({7, 0, "Ziel", 0, 7, 9});
  writeRecords(ziel + "/schl2009.dat", {earlier});
  writeBytes(ziel + "/verpaech.dat", patternBytes(175, 6));

  const ProcessOutcome years = run({"years", q1});
  EXPECT_EQ(years.status, 0);
  EXPECT_EQ(years.out, "2007\n2009\n");

  const ProcessOutcome o = run({"merge", q1, q2, ziel, "--yes"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, kOverwrite + "j\n" + summary());
  EXPECT_EQ(listDataFolder(ziel),
            (Lines{"schl2009.bak", "schl2009.dat", "verpaech.bak", "verpaech.dat"}));
  EXPECT_EQ(readBytes(ziel + "/schl2009.dat").size(), 3 * SchlagLayout::Size);
  EXPECT_EQ(readBytes(ziel + "/schl2009.bak"), earlier);
  EXPECT_EQ(readBytes(ziel + "/verpaech.dat"), patternBytes(175, 4));
  EXPECT_EQ(readBytes(ziel + "/verpaech.bak"), patternBytes(175, 6));

  // Two names for the field file: neither is read, both are named, nothing is written.
  writeRecords(q1 + "/SCHL2009.DAT", {makeSchlag({})});
  const auto before = snapshot(ziel);
  const ProcessOutcome clash = run({"merge", q1, q2, ziel, "--yes"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(clash.err, "Fehler: Die Datei " + q1 +
                           "/SCHL2009.DAT konnte nicht gelesen werden: Die Dateinamen "
                           "SCHL2009.DAT und schl2009.dat unterscheiden sich nur in Groß- und "
                           "Kleinschreibung\n");
  EXPECT_EQ(snapshot(ziel), before);
}

// Every line of the help and the usage fits an 80-column console, where a line of 80
// characters is followed by an empty one (Windows wraps on writing the last column) and a
// longer one breaks wherever the column ends, mid-word.
TEST_F(CliTest, HelpFitsAnEightyColumnConsole) {
  const ProcessOutcome help = run({"--help"});
  const ProcessOutcome usage = run({"merge"});
  ASSERT_EQ(usage.status, 2);
  // The help ends with the paths of the INI file and the log, as long as they are.
  const std::string texts = help.out.substr(0, help.out.find("\nINI-Datei:"));
  for (const std::string& text : {texts, usage.err})
    for (const std::string& line : linesOf(text)) {
      std::size_t characters = 0;
      for (const char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      EXPECT_LE(characters, 79u) << line;
    }
}

TEST_F(CliTest, HelpAndVersion) {
  const ProcessOutcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* example :
       {"schlagmerge-cli merge Quelle1 Quelle2 Ziel --year 2009",
        "schlagmerge-cli check Quelle1 --year 2009", "schlagmerge-cli years Quelle1"})
    EXPECT_NE(help.out.find(example), std::string::npos) << example;
  // The copy lies in a folder of its own, so its files are beside it.
  const std::string places = "\nINI-Datei:        " + pathIn(root.path(), "schlagmerge-cli.INI") +
                             "\nProtokolldateien: " + pathIn(root.path(), "Log") + "\n";
  EXPECT_TRUE(help.out.ends_with(places)) << help.out;
  EXPECT_EQ(listDataFolder(root.path()), (Lines{"Quelle1", "Quelle2", "Ziel", "schlagmerge-cli"}));

  const ProcessOutcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "schlagmerge-cli 1.0.0.0\n");
}

// Every message of the parser is in cli_arguments_test.cpp; here, that the program stops at one
// before reading or writing anything, with its status and the usage.
TEST_F(CliTest, UsageErrorsReadAndWriteNothing) {
  const std::string q = q1, t = ziel;
  const std::vector<std::pair<Lines, std::string>> cases = {
      {{}, "Kein Befehl angegeben"},
      {{"merge", q, q2, t, "extra"}, "merge braucht 3 Ordner, angegeben sind 4"},
      {{"merge", q, q2, t, "--year", "65536"},
       "--year braucht ein Jahr von 0 bis 65535, nicht '65536'"},
      {{"merge", q, q2, t, "--yes", "--no"}, "--yes und --no schließen einander aus"},
      {{"check", q, "--yes"}, "check braucht --year"},
      {{"--version", "merge"}, "'--version' nimmt keine weiteren Angaben"},
  };
  const auto before1 = snapshot(q1), before2 = snapshot(q2);
  for (const auto& [args, message] : cases) {
    const ProcessOutcome o = run(args, "j\n");
    EXPECT_EQ(o.status, 2) << message;
    EXPECT_EQ(o.out, "");
    const Lines err = linesOf(o.err);
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err[0], "schlagmerge-cli: " + message);
    EXPECT_EQ(err[1].rfind("Aufruf: schlagmerge-cli merge", 0), 0u);
  }
  EXPECT_EQ(listDataFolder(root.path()), (Lines{"Quelle1", "Quelle2", "Ziel", "schlagmerge-cli"}));
  EXPECT_TRUE(listDataFolder(ziel).empty());
  EXPECT_EQ(snapshot(q1), before1);
  EXPECT_EQ(snapshot(q2), before2);
}

}  // namespace
