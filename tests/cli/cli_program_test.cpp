// The built schlagmerge-cli, run as a user would: a copy of it in a fresh folder (its INI file
// and log go beside it), fixture data folders next to it.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <map>

#include "cp1252.h"
#include "fixture_records.h"
#include "folder_transaction.h"
#include "program_process.h"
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
  for (const std::string& name : listFolder(folder)) s[name] = readBytes(folder + "/" + name);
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
    writeYear(
        q1, 2009,
        {makeSchlag({1, 0, W("Große Breite"), 0, 11, 2}), makeSchlag({2, 0, "Wiese", 0, 12, 3})});
    writeBytes(q1 + "/Verpaech.dat", patternBytes(175, 4));
    writeYear(q2, 2009, {makeSchlag({1, 0, W("Hofstück"), 0, 21, 5})});
  }

  ProcessOutcome run(const Lines& args, const std::optional<std::string>& input = std::nullopt) {
    return runProgram(program, args, input, io.path());
  }

  TempFolder root, io;
  const std::string program = root / "schlagmerge-cli";
  const std::string q1 = root / "Quelle1", q2 = root / "Quelle2", ziel = root / "Ziel";
};

TEST_F(CliTest, MergeWritesTheProtocolInUtf8AndKeepsItsFilesBesideTheProgram) {
  const ProcessOutcome o = run({"merge", q1, q2, ziel, "--year", "2009"});

  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out,
            "Schläge zusammenführen vom Erntejahr 2009\n"
            "Aus Quelle1 2 Schläge gelesen\n"
            "Schlag Große Breite in neuen Datensatz übernommen\n"
            "Schlag Wiese in neuen Datensatz übernommen\n"
            "  größter Indexwert = 2\n"
            "Aus Quelle2 1 Schlaege gelesen\n"
            "Schlag Hofstück/0in neuen Datensatz übernommen\n"
            "  interner Schlagindex des Schlages von 1 auf 3 geändert\n"
            "Zusammengeführte Schlagliste abgespeichert\n");
  EXPECT_EQ(listFolder(ziel), (Lines{"SCHL2009.DAT", "Verpaech.dat"}));
  EXPECT_EQ(readBytes(ziel + "/SCHL2009.DAT").size(), 3 * SchlagLayout::Size);
  EXPECT_TRUE(fs::exists(root / "schlagmerge-cli.INI"));
  EXPECT_TRUE(fs::exists(root / "Log/schlagmerge-cli.log"));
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
  EXPECT_EQ(o.err, c.err);
  EXPECT_EQ(linesOf(o.out).back(), c.lastLine);
  if (c.status != 0) {
    EXPECT_EQ(snapshot(ziel), before);
  }
}

const std::string kLastIndexLine = "  interner Schlagindex des Schlages von 1 auf 3 geändert";
const std::string kSaved = "Zusammengeführte Schlagliste abgespeichert";

INSTANTIATE_TEST_SUITE_P(
    Cases, CliMergeTest,
    ::testing::Values(
        MergeCase{"year_as_the_window_offers", {}, {}, false, 0, "", kSaved},
        MergeCase{"answer_j", {}, "j\n", true, 0, kOverwrite, kSaved},
        MergeCase{"answer_Yes", {}, "Yes\n", true, 0, kOverwrite, kSaved},
        MergeCase{"answer_n", {}, "n\n", true, 1, kOverwrite, kLastIndexLine},
        MergeCase{"answer_other", {}, "ok\n", true, 1, kOverwrite, kLastIndexLine},
        MergeCase{"end_of_input", {}, std::nullopt, true, 1, kOverwrite + "\n", kLastIndexLine},
        MergeCase{"option_yes", {"--yes"}, "n\n", true, 0, kOverwrite + "j\n", kSaved},
        MergeCase{"option_no", {"--no"}, "j\n", true, 1, kOverwrite + "n\n", kLastIndexLine},
        MergeCase{"source2_without_year",
                  {"--year=2007"},
                  {},
                  false,
                  1,
                  "Information: In Quelle 2 sind keine Daten zum Jahr 2007 vorhanden.\n",
                  "  größter Indexwert = 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, MergeEndsWithoutWritingWhenTheRunRefuses) {
  struct Case {
    Lines args;
    std::string err;
  };
  TempFolder noYears;
  for (const Case& c :
       {Case{{"merge", noYears.path(), q2, ziel},
             "Fehler: Eine Jahreseingabe fehlt oder es stehen keine Daten zur Verfügung\n"},
        Case{{"merge", "", q2, ziel, "--year", "2009"},
             "Fehler: Für Quelle 1 ist kein Ordner angegeben.\n"},
        Case{{"merge", q1, q2, "", "--year", "2009"},
             "Fehler: Für das Ziel ist kein Ordner angegeben.\n"}}) {
    const ProcessOutcome o = run(c.args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(listFolder(ziel).empty());
  }
}

TEST_F(CliTest, MergeIntoAFolderThatCannotTakeTheFilesEndsWithStatus3) {
  const ProcessOutcome o = run({"merge", q1, q2, root / "fehlt", "--year", "2009"});

  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(o.err, "Fehler: Schlagdaten konnten nicht gespeichert werden!\n");
  const Lines lines = linesOf(o.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "!!! Fehler beim Speichern von SCHL2009.DAT !!!");
  EXPECT_EQ(lines[lines.size() - 2], "    Datei oder Ordner nicht gefunden");
  EXPECT_EQ(lines.back(), "!!! Nichts gespeichert: der Zielordner ist unverändert !!!");
}

TEST_F(CliTest, CheckTellsWhetherTheYearCouldBeRead) {
  const auto before = snapshot(q1);
  // A work file that is there but is no file to read.
  const std::string broken = root / "Kaputt";
  fs::create_directory(broken);
  writeYear(broken, 2009, {makeSchlag({.index = 1})});
  fs::create_directory(broken + "/ARB2009.DAT");
  for (const auto& [folder, year, status, err] :
       {std::tuple{q1, "2009", 0, std::string()},
        std::tuple{q1, "2008", 1, "schlagmerge-cli: " + q1 + "/SCHL2008.DAT could not be read\n"},
        std::tuple{broken, "2009", 1,
                   "Fehler: Fehler beim Lesen der Datei ARB2009.DAT\nFehler: Die Datei " + broken +
                       "/ARB2009.DAT konnte nicht gelesen werden: Ist ein Ordner\n"}}) {
    const ProcessOutcome o = run({"check", folder, "--year", year, "--no"});
    EXPECT_EQ(o.status, status) << year;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, err);
  }
  EXPECT_EQ(snapshot(q1), before);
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
  EXPECT_TRUE(listFolder(ziel).empty());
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

// Corrections that cannot be saved (another run holds the folder) leave the folder as it was and
// end the check with status 3.
TEST_F(CliTest, CheckEndsWithStatus3WhenTheCorrectionsCannotBeSaved) {
  const Bytes field = makeSchlag({.index = 1, .name = "Acker", .betrNr = 11});
  writeYear(q1, 2009, {field, field});
  const auto before = snapshot(q1);
  FolderTransaction other(q1);
  const ProcessOutcome o = run({"check", q1, "--year", "2009", "--yes"});
  EXPECT_EQ(o.status, 3);
  EXPECT_EQ(linesOf(o.err).back(),
            "Fehler: Der Ordner " + q1 + " wird gerade von einem anderen Programmlauf beschrieben.");
  auto now = snapshot(q1);
  now.erase(FolderTransaction::kLockName);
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

TEST_F(CliTest, HelpAndVersion) {
  const ProcessOutcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* example :
       {"schlagmerge-cli merge Quelle1 Quelle2 Ziel --year 2009",
        "schlagmerge-cli check Quelle1 --year 2009", "schlagmerge-cli years Quelle1"})
    EXPECT_NE(help.out.find(example), std::string::npos) << example;

  const ProcessOutcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "schlagmerge-cli 1.0.0.0\n");
}

TEST_F(CliTest, UsageErrorsReadAndWriteNothing) {
  const std::string q = q1, t = ziel;
  const std::vector<std::pair<Lines, std::string>> cases = {
      {{}, "no command given"},
      {{"frobnicate", q}, "unknown command 'frobnicate'"},
      {{"merge", q, q2}, "merge takes 3 folders, 2 given"},
      {{"merge", q, q2, t, "extra"}, "merge takes 3 folders, 4 given"},
      {{"merge", q, q2, t, "--year"}, "--year needs a year"},
      {{"merge", q, q2, t, "--year", "abc"}, "--year needs a year of 0 to 65535, not 'abc'"},
      {{"merge", q, q2, t, "--year", "65536"}, "--year needs a year of 0 to 65535, not '65536'"},
      {{"merge", q, q2, t, "--year=-1"}, "--year needs a year of 0 to 65535, not '-1'"},
      {{"merge", q, q2, t, "--year", "2009", "--year", "2009"}, "--year given more than once"},
      {{"merge", q, q2, t, "--yes", "--no"}, "--yes and --no exclude each other"},
      {{"merge", q, q2, t, "--force"}, "unknown option '--force' for merge"},
      {{"check", q, "--yes"}, "check needs --year"},
      {{"check", "", "--year", "2009"}, "check needs a folder name"},
      {{"years"}, "years takes 1 folder, 0 given"},
      {{"years", q, "--yes"}, "unknown option '--yes' for years"},
      {{"--version", "merge"}, "'--version' takes no further arguments"},
  };
  const auto before1 = snapshot(q1), before2 = snapshot(q2);
  for (const auto& [args, message] : cases) {
    const ProcessOutcome o = run(args, "j\n");
    EXPECT_EQ(o.status, 2) << message;
    EXPECT_EQ(o.out, "");
    const Lines err = linesOf(o.err);
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err[0], "schlagmerge-cli: " + message);
    EXPECT_EQ(err[1].rfind("usage: schlagmerge-cli merge", 0), 0u);
  }
  EXPECT_EQ(listFolder(root.path()), (Lines{"Quelle1", "Quelle2", "Ziel", "schlagmerge-cli"}));
  EXPECT_TRUE(listFolder(ziel).empty());
  EXPECT_EQ(snapshot(q1), before1);
  EXPECT_EQ(snapshot(q2), before2);
}

}  // namespace
