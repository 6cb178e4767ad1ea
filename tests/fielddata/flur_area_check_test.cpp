/*
 * Checks that parcel-part areas are compared with the area of their field and with the total of
 * their parcel, and that each mismatch gives an ERROR line in the log followed by a warning box.
 * CheckRun::check runs the comparison alone over records in memory, while CheckRun::load goes
 * through files and a store, so that the order of area check and repair can be seen.
 * WatchingInteraction answers the boxes by itself and samples the log at each one, which lets
 * expectLinesBeforeBoxes prove the order of line and box. The helper texts must match the
 * program's messages character for character.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "check_run.h"
#include "fixture_records.h"
#include "log_file.h"
#include "scripted_interaction.h"
#include "temp_folder.h"
#include "year_checks.h"

namespace {

// Answers every box the check run raises (OK, or No to a question) and notes how many ERROR
// lines the log held when each box appeared, so that tests see the line came first.
class WatchingInteraction : public ScriptedInteraction {
 public:
  // Must be set before the first box appears, since calling an empty std::function throws.
  // CheckRun does this in its constructor.
  std::function<std::size_t()> errorCount;
  // Runs parallel to boxes: entry i is the number of ERROR lines in the log when box i came up.
  std::vector<std::size_t> errorsAtBox;

  BoxResult messageBox(BoxKind kind, const Text& text, BoxButtons buttons,
                       int helpContext) override {
    errorsAtBox.push_back(errorCount());
    // The answer is queued just before the base class handles the box, so there is one for every
    // box and tests need no script. Questions get No, which keeps duplicates and leaves files
    // unsaved.
    answer(buttons == BoxButtons::Ok ? BoxResult::Ok : BoxResult::No);
    return ScriptedInteraction::messageBox(kind, text, buttons, helpContext);
  }
  // The reports: warnings with OK alone (the duplicate question is a warning with Yes and No).
  static bool isReport(const Box& b) {
    return b.kind == BoxKind::Warning && b.buttons == BoxButtons::Ok;
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const Box& b : boxes)
      if (isReport(b)) out.push_back(toUtf8(b.text));
    return out;
  }
};

struct CheckRun : CheckRunBase<WatchingInteraction> {
  CheckRun() {
    log.LogFileCount = 0;
    // The lambda holds the address of this CheckRun and reads the log file anew on each call, so
    // the object must stay where it was built.
    ui.errorCount = [this] { return errorLines().size(); };
  }
  // The area check alone, over records in memory.
  void check(const std::vector<Bytes>& schlaege, const std::vector<Bytes>& flure) {
    YearData data;
    data.Erntejahr = 2005;
    for (const Bytes& b : schlaege) data.SchlagList.append(b.data());
    for (const Bytes& b : flure) data.FlurList.append(b.data());
    // Calls the area check directly, without the repair. Parts without a field and duplicate
    // fields therefore stay in the lists and take part in the comparison.
    CheckFlurAreas(data, ui, log);
  }
  // A load of the year's files, with both checks.
  void load(const std::vector<Bytes>& schlaege, const std::vector<Bytes>& flure) {
    writeRecords(folder + "/SCHL2005.DAT", schlaege);
    writeRecords(folder + "/ARB2005.DAT", {});
    writeRecords(folder + "/FLUR2005.DAT", flure);
    // A failure here leaves load() but not the calling test, which goes on to its own
    // expectations.
    ASSERT_EQ(store.LoadYear(2005), 0);
  }
  std::vector<std::string> logLines() const {
    std::vector<std::string> out;
    // A missing log file counts as an empty log, so a run that reported nothing can be checked in
    // the same way.
    if (!std::filesystem::exists(tmp / "Log/prog.log")) return out;
    for (const std::string& line : logLinesOf(readText(tmp / "Log/prog.log"))) {
      // The first group of three blanks ends the time stamp, and later blanks belong to the
      // message. Lines without such a group are dropped.
      const std::size_t at = line.find("   ");  // date, time, then three blanks
      if (at != std::string::npos && line.rfind("Glebaro", 0) != 0)
        out.push_back(line.substr(at + 3));
    }
    return out;
  }
  std::vector<std::string> errorLines() const {
    std::vector<std::string> out;
    // The prefix "ERROR  " is seven characters long with its two blanks, so the rest is the bare
    // message, which can be compared directly with the text of a box.
    for (const std::string& l : logLines())
      if (l.rfind("ERROR  ", 0) == 0) out.push_back(l.substr(7));
    return out;
  }
  // Each warning box came right after its log line.
  void expectLinesBeforeBoxes() const {
    std::size_t reports = 0;
    for (std::size_t i = 0; i < ui.boxes.size(); ++i) {
      if (WatchingInteraction::isReport(ui.boxes[i])) ++reports;
      // The first report must find one ERROR line, the second two, and so on. A box raised ahead
      // of its line would see one fewer. A question does not raise the count, so it must find the
      // same number as the report before it.
      EXPECT_EQ(ui.errorsAtBox[i], reports) << "box " << i;
    }
  }
};

Bytes schlag(std::int16_t index, std::uint8_t teil, const std::string& name, long double flaeche) {
  return makeSchlag(
      {.index = index, .teil = teil, .name = Text::fromUtf8(name), .flaeche = flaeche});
}
// A part of its own parcel that fits its total, so only the field comparison can see it.
Bytes part(std::int16_t index, std::int16_t teil, long double area) {
  // Each call gets a new number and so a parcel of its own, P1, P2 and so on. The counter runs
  // across all cases, so no test may rely on a particular number.
  static int n = 0;
  return makeFlur({.index = index,
                   .teil = teil,
                   .text1 = "P" + numberText(++n),
                   .gesamt = area,
                   .teilflaeche = area});
}

// Area and sum are passed as finished text with four decimals, padded on the left to eight
// characters: 5 is "  5.0000". A longer number such as "12345.5000" is not cut.
std::string fieldLog(const std::string& name, const std::string& area, const std::string& sum) {
  return "Schlag " + name + " EJ= 2005  Schlagfläche = " + area +
         " ha  Summe der Flurstücke = " + sum;
}
std::string fieldBox(const std::string& name, const std::string& area, const std::string& sum) {
  return "Beim Schlag " + name +
         " stimmen im Erntejahr 2005 die Angaben zu Schlag  und Flurstücksflächen nicht "
         "überein!\n\rSchlag :" +
         area + " ha  /  Summe der Flurstücke :" + sum +
         " ha\n\rBitte überprüfen Sie die Eingaben.";
}

std::string caseName(const char* what) {
  std::string n = what;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

// ---- field area against its parcel parts ----

struct FieldCase {
  const char* what;
  std::vector<Bytes> schlaege, flure;
  std::vector<std::string> logLines, boxTexts;  // ERROR lines; warning boxes
};
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.what;
}

class FieldAreas : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldAreas, ReportWhenPartsDisagreeWithTheField) {
  const FieldCase& c = GetParam();
  CheckRun run;
  run.check(c.schlaege, c.flure);
  EXPECT_EQ(run.errorLines(), c.logLines);
  EXPECT_EQ(run.ui.warnings(), c.boxTexts);
  // The reports about a field carry help context 300, unlike those about parcel groups, which are
  // expected with 0 further down.
  for (const auto& box : run.ui.boxes)
    EXPECT_EQ(box.helpContext, WatchingInteraction::isReport(box) ? 300 : 0);
  run.expectLinesBeforeBoxes();
}

// The cases enclose the tolerance: 3.00005 against 3 passes, 3.0002 against 3 is reported. A sum
// of 0.00008 is treated like having no parts, so a field of 3 ha with it stays silent. Parts of
// another key do not count: 1/44 has 2 ha and its one matching part 2 ha, although the list adds
// up to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldAreas,
    ::testing::Values(
        FieldCase{"five against two and a half plus 2.4",
                  {schlag(1, 0, "Acker", 5)},
                  {part(1, 0, 2.5L), part(1, 0, 2.4L)},
                  {fieldLog("Acker", "  5.0000", "  4.9000")},
                  {fieldBox("Acker", "  5.0000", "  4.9000")}},
        FieldCase{"wide area and a full name",
                  {schlag(2, 3, "Großer Hofacker", 12345.5L)},
                  {part(2, 3, 1)},
                  {fieldLog("Großer Hofacker", "12345.5000", "  1.0000")},
                  {fieldBox("Großer Hofacker", "12345.5000", "  1.0000")}},
        FieldCase{"no parts", {schlag(1, 0, "Acker", 7)}, {}, {}, {}},
        FieldCase{
            "parts too small to count", {schlag(1, 0, "Acker", 3)}, {part(1, 0, 0.00008L)}, {}, {}},
        FieldCase{"difference within tolerance",
                  {schlag(1, 0, "Acker", 3.00005L)},
                  {part(1, 0, 1), part(1, 0, 2)},
                  {},
                  {}},
        FieldCase{"difference beyond tolerance",
                  {schlag(1, 0, "Acker", 3.0002L)},
                  {part(1, 0, 1), part(1, 0, 2)},
                  {fieldLog("Acker", "  3.0002", "  3.0000")},
                  {fieldBox("Acker", "  3.0002", "  3.0000")}},
        // Key (1, 44) is neither (1, 300) nor (2, 44); those two are orphans for the repair.
        FieldCase{"only parts of the same key count",
                  {schlag(1, 44, "Acker", 2)},
                  {part(1, 44, 2), part(1, 300, 1), part(2, 44, 1)},
                  {},
                  {}},
        FieldCase{"duplicate field records each compared",
                  {schlag(1, 0, "A", 5), schlag(1, 0, "B", 5)},
                  {part(1, 0, 4)},
                  {fieldLog("A", "  5.0000", "  4.0000"), fieldLog("B", "  5.0000", "  4.0000")},
                  {fieldBox("A", "  5.0000", "  4.0000"), fieldBox("B", "  5.0000", "  4.0000")}}),
    [](const auto& info) { return caseName(info.param.what); });

// ---- parcel groups ----

struct ParcelCase {
  const char* what;
  std::vector<Bytes> flure;
  std::vector<std::string> reports;
};
void PrintTo(const ParcelCase& c, std::ostream* os) {
  *os << c.what;
}

// Parts of field 9, which does not exist: the area check still groups them (before the repair
// removes them, see below).
Bytes parcelPart(const std::string& text1, long double gesamt, long double teil) {
  // text2 and text3 are the same for all parts, so text1 alone decides whether two parts belong to
  // one parcel. The "/12/3/4" in the two messages below is made of these values and has to change
  // with them.
  return makeFlur({.index = 9,
                   .teil = 0,
                   .text1 = Text::fromUtf8(text1),
                   .text2 = "12",
                   .text3 = "3/4",
                   .gesamt = gesamt,
                   .teilflaeche = teil});
}
std::string differing(const std::string& text1) {
  return "Flurstücksteile zum Flurstück " + text1 +
         "/12/3/4 haben unterschiedliche Angaben zur Gesamtfläche!";
}
std::string exceeding(const std::string& text1) {
  return "Das Summe der Teilflächen zum Flurstück " + text1 +
         "/12/3/4 übersteigt die Angaben zur Gesamtfläche des Flurstücks!";
}

class ParcelGroups : public ::testing::TestWithParam<ParcelCase> {};

// No field records are passed, so every report must come from the parcel groups. Log lines and
// boxes carry the same text here and share one expected list.
TEST_P(ParcelGroups, ReportDifferingTotalsAndPartsAboveTheTotal) {
  const ParcelCase& c = GetParam();
  CheckRun run;
  run.check({}, c.flure);
  EXPECT_EQ(run.errorLines(), c.reports);
  EXPECT_EQ(run.ui.warnings(), c.reports);
  for (const auto& box : run.ui.boxes) EXPECT_EQ(box.helpContext, 0);
  run.expectLinesBeforeBoxes();
}

// The sum of a group is held against the total of each member, with one report per member
// exceeded. For "Ä" the parts 1.5 and 1 add up to 2.5, above both totals 1 and 2: one report for
// the differing totals, then two for the sum. With A, B, A the reports come as A, A, B, because a
// group is finished before the next begins. Totals of 10, 12, 10 give two reports, where comparing
// with the first total alone would give one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParcelGroups,
    ::testing::Values(
        ParcelCase{"single part within its total", {parcelPart("F", 1, 1)}, {}},
        ParcelCase{"single part above its total", {parcelPart("F", 1, 1.001L)}, {exceeding("F")}},
        ParcelCase{
            "sum at total plus 0.00004", {parcelPart("F", 2, 1), parcelPart("F", 2, 1.00004L)}, {}},
        ParcelCase{"sum at total plus 0.001",
                   {parcelPart("F", 2, 1), parcelPart("F", 2, 1.001L)},
                   {exceeding("F"), exceeding("F")}},
        ParcelCase{"totals 10 12 10",
                   {parcelPart("F", 10, 1), parcelPart("F", 12, 1), parcelPart("F", 10, 1)},
                   {differing("F"), differing("F")}},
        ParcelCase{"totals apart by less than the tolerance",
                   {parcelPart("F", 10, 1), parcelPart("F", 10.00009L, 1)},
                   {}},
        ParcelCase{"totals apart by more than the tolerance",
                   {parcelPart("F", 10, 1), parcelPart("F", 10.0002L, 1)},
                   {differing("F")}},
        ParcelCase{
            "case and trailing blank make other parcels",
            {parcelPart("Flur1", 1, 1), parcelPart("flur1", 1, 1), parcelPart("Flur1 ", 1, 1)},
            {}},
        ParcelCase{"groups in the order of their first part",
                   {parcelPart("A", 1, 0.8L), parcelPart("B", 1, 1.5L), parcelPart("A", 1, 0.8L)},
                   {exceeding("A"), exceeding("A"), exceeding("B")}},
        ParcelCase{"each member against its own total",
                   {parcelPart("Ä", 1, 1.5L), parcelPart("Ä", 2, 1)},
                   {differing("Ä"), exceeding("Ä"), exceeding("Ä")}}),
    [](const auto& info) { return caseName(info.param.what); });

// ---- around the check ----

TEST(FlurAreaCheck, RunsBeforeTheRepairWithItsOwnCursorAndLogStep) {
  CheckRun run;
  // The level is set before the load, because the expected log contains the two ABLAUF step lines
  // as well as the ERROR line.
  run.log.LogLevel = 4;
  // Part 7 is of no field: the area check still compares it, then the repair removes it.
  run.load({schlag(1, 0, "A", 1), schlag(2, 0, "B", 1)},
           {part(1, 0, 1), parcelPart("F", 1, 1.001L)});
  EXPECT_EQ(run.logLines(),
            (std::vector<std::string>{"ABLAUF Prüfung der Datenkonsistenz",
                                      "ABLAUF Flurstücksprüfung", "ERROR  " + exceeding("F")}));
  EXPECT_EQ(run.ui.texts(),
            (std::vector<std::string>{exceeding("F"),
                                      "Es befinden sich noch Flursdaten zur SchlagNr. 9 Teil 0 "
                                      "in der Datei!",
                                      "Korrigierte Daten sofort abspeichern?"}));
  EXPECT_EQ(run.store.data.FlurList.size(), 1u);
  using C = CursorShape;
  // The load, the area check with one arrow per field record, then the repair.
  EXPECT_EQ(run.ui.cursors,
            (std::vector<C>{C::Busy, C::Arrow, C::Busy, C::Arrow, C::Arrow, C::Busy, C::Arrow}));
}

TEST(FlurAreaCheck, WithoutFieldRecordsTheBusyCursorLastsIntoTheRepair) {
  CheckRun run;
  run.load({}, {});
  using C = CursorShape;
  // The arrows of the area check come one per field record. With none in the year, its busy cursor
  // is followed directly by the busy cursor of the repair.
  EXPECT_EQ(run.ui.cursors, (std::vector<C>{C::Busy, C::Arrow, C::Busy, C::Busy, C::Arrow}));
}

TEST(FlurAreaCheck, SwitchedOffReportsNothing) {
  CheckRun run;
  run.state.FlurCheckEnabled = false;
  // Both records would be reported with the check on: 5 ha of field against 2 ha of parts, and a
  // part of 3 in a parcel of 1. The repair still runs and removes the part of field 9, but its box
  // is an error and not a warning, so warnings() leaves it out.
  run.load({schlag(1, 0, "Acker", 5)}, {part(1, 0, 2), parcelPart("F", 1, 3)});
  EXPECT_TRUE(run.errorLines().empty());
  EXPECT_TRUE(run.ui.warnings().empty());
}

}  // namespace
