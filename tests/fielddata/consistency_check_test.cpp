/*
 * Exercises the repairs on one year's records: repeated field records, work and parcel-part
 * records whose field is absent, and leftover item data in work records. Most tests build a Year
 * in memory, queue the user's answers, call check() and compare the boxes shown and the records
 * left. The last group goes through CheckRun instead, which writes the three files and loads them
 * with a store, because the save question and the writing back belong to the load and not to
 * CheckConsistency itself. Answers have to be queued before the check or load starts, in the order
 * in which the boxes will appear.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "check_run.h"
#include "cp1252.h"
#include "fixture_records.h"
#include "scripted_interaction.h"
#include "temp_folder.h"
#include "year_checks.h"

namespace {

// The year's records in memory, checked as they stand.
struct Year {
  // Tests queue one answer per expected box here before calling check(), and read the boxes back
  // from it afterwards.
  ScriptedInteraction ui;
  YearData data;
  Year(const std::vector<Bytes>& schlaege, const std::vector<Bytes>& arbeiten = {},
       const std::vector<Bytes>& flure = {}) {
    data.Erntejahr = 2005;
    for (const Bytes& b : schlaege) data.SchlagList.append(b.data());
    for (const Bytes& b : arbeiten) data.ArbeitList.append(b.data());
    for (const Bytes& b : flure) data.FlurList.append(b.data());
  }
  // The result is false when the check removed at least one record. Declined duplicate questions
  // and cleaned item groups still give true, as the cases below show.
  bool check() { return CheckConsistency(data, ui); }
  // Lists the surviving field records in list order. Duplicates share index and teil, so the name
  // is what tells a test which of them was kept.
  std::vector<std::string> schlagNames() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < data.SchlagList.size(); ++i)
      out.push_back(toUtf8(data.SchlagList[i].Schlagname()));
    return out;
  }
};

// One data folder with the three files of 2005, loaded by a store whose program run has not
// checked anything yet. The parcel area check is off: these tests watch the repairs alone.
struct CheckRun : CheckRunBase<ScriptedInteraction> {
  // The base class has already built the store at this point. Setting the switch now still works
  // because it takes effect when a year is loaded.
  CheckRun() { state.FlurCheckEnabled = false; }
  std::string file(const char* name) const { return folder + "/" + name; }
  // Lists left out are passed on as empty ones, so each of the three files is written in every
  // case and a load finds a complete year.
  void write(const std::vector<Bytes>& schlaege, const std::vector<Bytes>& arbeiten = {},
             const std::vector<Bytes>& flure = {}) {
    writeRecords(file("SCHL2005.DAT"), schlaege);
    writeRecords(file("ARB2005.DAT"), arbeiten);
    writeRecords(file("FLUR2005.DAT"), flure);
  }
  // A failed ASSERT in a helper leaves just the helper. The calling test carries on, so its later
  // expectations may fail as well when the load returns something other than 0.
  void load() { ASSERT_EQ(store.LoadYear(2005), 0); }
};

// Asked once at the end of a load whose check removed records. Tests that run the check through
// Year do not get this box.
const std::string kSaveQuestion = "Korrigierte Daten sofort abspeichern?";

std::string duplicateQuestion(const std::string& name) {
  return "Der Datensatz vom Schlag " + name + "ist mehrfach vorhanden\n\rSoll dieser Fehler " +
         "beseitigt werden?";
}

// Index and teil together form the key of a field record: 1/0 and 1/1 are different fields, while
// two records with 1/0 are duplicates whatever their names.
Bytes schlag(std::int16_t index, std::uint8_t teil, const std::string& name) {
  return makeSchlag({.index = index, .teil = teil, .name = Text::fromUtf8(name)});
}

// ---- duplicate field records ----

struct DuplicateCase {
  const char* what;
  std::vector<Bytes> schlaege;
  // One answer for each question that is really asked. A Yes removes the later record and with it
  // the questions it would have taken part in, so the count depends on the answers themselves.
  std::vector<BoxResult> answers;
  std::vector<std::string> askedAbout;  // the name in each question, in order
  // Names left after the check, in list order. The test also derives the expected return value
  // from this list, so it must be complete.
  std::vector<std::string> remaining;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of dumping the records' bytes.
void PrintTo(const DuplicateCase& c, std::ostream* os) {
  *os << c.what;
}

class DuplicateQuestions : public ::testing::TestWithParam<DuplicateCase> {};

// Each record is compared with the later ones of the same key, and the question names the earlier
// of the two. With A, B and C under one key and No each time, the pairs are A-B, A-C and B-C, so
// the names asked about are A, A and B.
TEST_P(DuplicateQuestions, AskInWalkOrderAndKeepTheFirstOfAKey) {
  const DuplicateCase& c = GetParam();
  Year run(c.schlaege);
  for (BoxResult r : c.answers) run.ui.answer(r);
  // Fewer names than input records means that something was removed, and then check() must return
  // false. In "two, no" both records stay, so true is expected although a duplicate was found.
  const bool removes = c.remaining.size() < c.schlaege.size();
  EXPECT_EQ(run.check(), !removes);

  std::vector<std::string> expected;
  for (const std::string& name : c.askedAbout) expected.push_back(duplicateQuestion(name));
  // ASSERT rather than EXPECT, because the loop below indexes the boxes by the number of expected
  // questions and would run past the end if fewer had appeared.
  ASSERT_EQ(run.ui.texts(), expected);
  for (std::size_t i = 0; i < c.askedAbout.size(); ++i) {
    EXPECT_EQ(run.ui.boxes[i].kind, BoxKind::Warning);
    EXPECT_EQ(run.ui.boxes[i].buttons, BoxButtons::YesNo);
    EXPECT_EQ(run.ui.boxes[i].helpContext, 0);
  }
  EXPECT_EQ(run.schlagNames(), c.remaining);
}

using R = BoxResult;
// In "two keys interleaved" the list is A, X, B, Y, C with A, B, C under key 1 and X, Y under key
// 2. A is asked about twice (No, No), then X against Y (Yes, Y goes), then B against C (No). That
// leaves A, X, B, C.
INSTANTIATE_TEST_SUITE_P(
    Cases, DuplicateQuestions,
    ::testing::Values(
        DuplicateCase{"none", {}, {}, {}, {}},
        DuplicateCase{
            "teil tells apart", {schlag(1, 0, "A"), schlag(1, 1, "B")}, {}, {}, {"A", "B"}},
        DuplicateCase{"two, yes", {schlag(1, 0, "A"), schlag(1, 0, "B")}, {R::Yes}, {"A"}, {"A"}},
        DuplicateCase{
            "two, no", {schlag(1, 0, "A"), schlag(1, 0, "B")}, {R::No}, {"A"}, {"A", "B"}},
        DuplicateCase{"three, all yes",
                      {schlag(1, 0, "A"), schlag(1, 0, "B"), schlag(1, 0, "C")},
                      {R::Yes, R::Yes},
                      {"A", "A"},
                      {"A"}},
        DuplicateCase{"three, all no",
                      {schlag(1, 0, "A"), schlag(1, 0, "B"), schlag(1, 0, "C")},
                      {R::No, R::No, R::No},
                      {"A", "A", "B"},
                      {"A", "B", "C"}},
        // Removing the second spares the question between second and third.
        DuplicateCase{"three, yes then no",
                      {schlag(1, 0, "A"), schlag(1, 0, "B"), schlag(1, 0, "C")},
                      {R::Yes, R::No},
                      {"A", "A"},
                      {"A", "C"}},
        DuplicateCase{"three, no then yes",
                      {schlag(1, 0, "A"), schlag(1, 0, "B"), schlag(1, 0, "C")},
                      {R::No, R::Yes},
                      {"A", "A"},
                      {"A", "B"}},
        // The questions of a record come before those of the next record, whatever the key.
        DuplicateCase{"two keys interleaved",
                      {schlag(1, 0, "A"), schlag(2, 0, "X"), schlag(1, 0, "B"), schlag(2, 0, "Y"),
                       schlag(1, 0, "C")},
                      {R::No, R::No, R::Yes, R::No},
                      {"A", "A", "X", "B"},
                      {"A", "X", "B", "C"}},
        DuplicateCase{"name of fifteen characters",
                      {schlag(-3, 255, "Großer Hofacker"), schlag(-3, 255, "x")},
                      {R::Yes},
                      {"Großer Hofacker"},
                      {"Großer Hofacker"}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, and the names
      // must differ within the suite. "two, yes" becomes "two__yes", so two descriptions that
      // differ merely in punctuation would collide.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// ---- work and parcel-part records without a field record ----

struct OrphanCase {
  const char* what;
  std::vector<Bytes> schlaege, arbeiten, flure;
  std::vector<std::string> boxes;
  std::vector<std::string> remainingArbeit;  // "index/teil"
  std::vector<std::string> remainingFlur;
};
void PrintTo(const OrphanCase& c, std::ostream* os) {
  *os << c.what;
}

// The index is unsigned in a work record but signed in field and parcel-part records. That is why
// 40000 can occur here and -4 there, and why the check has to compare the numbers and not their
// bits.
Bytes arbeit(std::uint16_t index, std::uint8_t teil) {
  return makeArbeit({.index = index, .teil = teil});
}
// Teil has 16 signed bits here against 8 unsigned bits in a field record, so values such as -1 and
// 300 can be stored although no field can have them.
Bytes flur(std::int16_t index, std::int16_t teil) {
  return makeFlur({.index = index, .teil = teil});
}
std::string arbeitBox(const std::string& key) {
  return "Es befinden sich noch Arbeitsdaten zur SchlagNr. " + key + " in der Datei!";
}
std::string flurBox(const std::string& key) {
  return "Es befinden sich noch Flursdaten zur SchlagNr. " + key + " in der Datei!";
}

class Orphans : public ::testing::TestWithParam<OrphanCase> {};

// A run is a stretch of neighbouring records with the same key and no matching field record. It
// gets one box with an OK button, so the user cannot decline, and all its records are removed.
// Every case here contains such a run, hence the fixed expectation of false.
TEST_P(Orphans, OneErrorBoxPerRunAndTheRunRemoved) {
  const OrphanCase& c = GetParam();
  Year run(c.schlaege, c.arbeiten, c.flure);
  run.ui.answerOk(static_cast<int>(c.boxes.size()));
  EXPECT_FALSE(run.check());

  // The boxes must match in number before the loop below may index them by the expected count.
  ASSERT_EQ(run.ui.texts(), c.boxes);
  for (std::size_t i = 0; i < c.boxes.size(); ++i) {
    EXPECT_EQ(run.ui.boxes[i].kind, BoxKind::Error);
    EXPECT_EQ(run.ui.boxes[i].buttons, BoxButtons::Ok);
    EXPECT_EQ(run.ui.boxes[i].helpContext, 0);
  }
  std::vector<std::string> arbeiten, flure;
  for (std::size_t i = 0; i < run.data.ArbeitList.size(); ++i)
    arbeiten.push_back(std::to_string(run.data.ArbeitList[i].SchlagIndex()) + "/" +
                       std::to_string(run.data.ArbeitList[i].Teil()));
  for (std::size_t i = 0; i < run.data.FlurList.size(); ++i)
    flure.push_back(std::to_string(run.data.FlurList[i].SchlagIndex()) + "/" +
                    std::to_string(run.data.FlurList[i].Teil()));
  EXPECT_EQ(arbeiten, c.remainingArbeit);
  EXPECT_EQ(flure, c.remainingFlur);
}

// In the first case the work keys are 5, 5, 5, 1, 5. The three leading records make one run and
// one box, record 1/0 belongs to field A and stays, and the last 5 starts a new run with a second
// box of the same text. A change of teil alone also ends a run: 5/0 followed by 5/1 gives two
// boxes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Orphans,
    ::testing::Values(
        OrphanCase{"work run and a later straggler",
                   {schlag(1, 0, "A")},
                   {arbeit(5, 0), arbeit(5, 0), arbeit(5, 0), arbeit(1, 0), arbeit(5, 0)},
                   {},
                   {arbeitBox("5 Teil 0"), arbeitBox("5 Teil 0")},
                   {"1/0"},
                   {}},
        OrphanCase{"work runs end where the key changes",
                   {schlag(1, 0, "A")},
                   {arbeit(5, 0), arbeit(5, 1), arbeit(1, 0), arbeit(6, 2)},
                   {},
                   {arbeitBox("5 Teil 0"), arbeitBox("5 Teil 1"), arbeitBox("6 Teil 2")},
                   {"1/0"},
                   {}},
        // 40000 has the bits of -25536 but is a different number.
        OrphanCase{"work index above 32767",
                   {schlag(-25536, 0, "A")},
                   {arbeit(40000, 0)},
                   {},
                   {arbeitBox("40000 Teil 0")},
                   {},
                   {}},
        OrphanCase{"parcel run and a later straggler",
                   {schlag(1, 0, "A")},
                   {},
                   {flur(7, 0), flur(7, 0), flur(7, 0), flur(1, 0), flur(7, 0)},
                   {flurBox("7 Teil 0"), flurBox("7 Teil 0")},
                   {},
                   {"1/0"}},
        // -1 and 300 have the low byte of 255 and 44 but are different numbers.
        OrphanCase{"parcel teil outside 0 to 255",
                   {schlag(1, 255, "A"), schlag(1, 44, "B")},
                   {},
                   {flur(1, -1), flur(1, 255), flur(1, 300), flur(1, 44)},
                   {flurBox("1 Teil -1"), flurBox("1 Teil 300")},
                   {},
                   {"1/255", "1/44"}},
        OrphanCase{"work before parcels",
                   {schlag(2, 0, "A")},
                   {arbeit(3, 0), arbeit(2, 0)},
                   {flur(-4, 0), flur(2, 0)},
                   {arbeitBox("3 Teil 0"), flurBox("-4 Teil 0")},
                   {"2/0"},
                   {"2/0"}}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// Field record B goes, but A has the same key 1/0, so the work and parcel records still have their
// field and no orphan box may follow the question. The false result comes from the removed
// duplicate alone.
TEST(ConsistencyCheck, RecordsOfARemovedDuplicateStayWithTheFieldRecordThatStays) {
  Year run({schlag(1, 0, "A"), schlag(1, 0, "B")}, {arbeit(1, 0)}, {flur(1, 0)});
  run.ui.answer(BoxResult::Yes);
  EXPECT_FALSE(run.check());
  EXPECT_EQ(run.ui.texts(), (std::vector<std::string>{duplicateQuestion("A")}));
  EXPECT_EQ(run.data.ArbeitList.size(), 1u);
  EXPECT_EQ(run.data.FlurList.size(), 1u);
}

// ---- cleaning of the item groups ----

using L = ArbeitLayout;

// A work record of a known field with every item text non-blank and every value set.
Bytes cleanArbeit(std::uint8_t art, std::uint8_t folgekennung) {
  Bytes b = makeArbeit({.index = 1, .teil = 0, .art = art, .folgekennung = folgekennung});
  const std::size_t values[] = {L::Posten1WertA, L::Posten1WertB, L::Posten2WertA, L::Posten2WertB,
                                L::Posten2WertC};
  // The values become 1.5, 2.5, 3.5, 4.5 and 5.5. They are all different and none is zero, so a
  // value that is cleared or moved by mistake shows up in the comparison.
  long double v = 1.5L;
  for (std::size_t o : values) encodeReal(v++, b.data() + o);
  return b;
}

struct CleaningCase {
  const char* what;
  std::uint8_t art, folgekennung;
  // Changes the clean record into the input of the case. It runs before the expected bytes are
  // copied, so its own edits are part of the expectation.
  std::function<void(Bytes&)> prepare;
  // Offsets into the record. For an emptied text just the length byte becomes 0 and the characters
  // behind it stay; a zeroed value loses all six bytes.
  std::vector<std::size_t> emptied, zeroed;
};
void PrintTo(const CleaningCase& c, std::ostream* os) {
  *os << c.what;
}

class Cleaning : public ::testing::TestWithParam<CleaningCase> {};

// The expected record is built from the input by clearing the listed places, and then the whole
// record is compared. A change to any byte that the case does not list therefore fails the test.
TEST_P(Cleaning, ClearsOnlyWhatDependsOnTheBlankTextOrMarker) {
  const CleaningCase& c = GetParam();
  Bytes input = cleanArbeit(c.art, c.folgekennung);
  c.prepare(input);
  Bytes expected = input;
  for (std::size_t o : c.emptied) expected[o] = 0;
  for (std::size_t o : c.zeroed)
    for (int k = 0; k < 6; ++k) expected[o + k] = 0;

  // The field record has the key 1/0 of the work record. Without it the work record would be
  // removed as an orphan and there would be nothing left to compare.
  Year run({schlag(1, 0, "A")}, {input});
  // Cleaning happens silently: it raises no box and does not count as a correction, so the result
  // stays true even when bytes were cleared.
  EXPECT_TRUE(run.check());
  EXPECT_TRUE(run.ui.boxes.empty());
  ASSERT_EQ(run.data.ArbeitList.size(), 1u);
  const std::uint8_t* got = run.data.ArbeitList.at(0);
  EXPECT_EQ(Bytes(got, got + L::Size), expected);
}

// The cases show what depends on what. A blank short text loses its length and Posten1WertB, while
// a blank main text also costs the short text and Posten1WertA. One visible character, as in " !",
// is enough to count as non-blank. The second group is touched for art 6, whereas the same blank
// Posten2Text under art 5 changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cleaning,
    ::testing::Values(CleaningCase{"nothing blank",
                                   6,
                                   0,
                                   [](Bytes& b) { TArbeitRec(b.data()).setPosten1Kurztext(" !"); },
                                   {},
                                   {}},
                      CleaningCase{"blank short text",
                                   1,
                                   0,
                                   [](Bytes& b) { TArbeitRec(b.data()).setPosten1Kurztext("   "); },
                                   {L::Posten1Kurztext},
                                   {L::Posten1WertB}},
                      CleaningCase{"modus 2",
                                   1,
                                   0,
                                   [](Bytes& b) { b[L::Posten1Modus] = 2; },
                                   {L::Posten1Kurztext},
                                   {L::Posten1WertB}},
                      CleaningCase{"blank text of control characters keeps its characters",
                                   1,
                                   0,
                                   [](Bytes& b) {
                                     // The length 3 has to be given explicitly, since the text
                                     // begins with a zero byte and would otherwise be taken as
                                     // empty. Posten1Text is not in the emptied list: it counts as
                                     // blank but keeps its length and characters.
                                     TArbeitRec(b.data()).setPosten1Text(
                                         Text::fromCp1252(std::string("\0 \x1f", 3)));
                                   },
                                   {L::Posten1Kurztext},
                                   {L::Posten1WertA, L::Posten1WertB}},
                      CleaningCase{"folgekennung 1 without second group",
                                   5,
                                   1,
                                   [](Bytes& b) { TArbeitRec(b.data()).setPosten2Text(""); },
                                   {L::Posten1Text, L::Posten1Kurztext},
                                   {L::Posten1WertA, L::Posten1WertB}},
                      CleaningCase{"art 5 leaves a blank second group alone",
                                   5,
                                   0,
                                   [](Bytes& b) { TArbeitRec(b.data()).setPosten2Text(" "); },
                                   {},
                                   {}},
                      CleaningCase{"art 6 blank second text",
                                   6,
                                   0,
                                   [](Bytes& b) { TArbeitRec(b.data()).setPosten2Text(" "); },
                                   {L::Posten2Kurztext},
                                   {L::Posten2WertA, L::Posten2WertB, L::Posten2WertC}},
                      CleaningCase{"art 6 blank second short text",
                                   6,
                                   0,
                                   [](Bytes& b) { TArbeitRec(b.data()).setPosten2Kurztext(""); },
                                   {},
                                   {L::Posten2WertB}},
                      CleaningCase{
                          "art 6 folgekennung 2",
                          6,
                          2,
                          [](Bytes&) {},
                          {L::Posten1Text, L::Posten1Kurztext, L::Posten2Text, L::Posten2Kurztext},
                          {L::Posten1WertA, L::Posten1WertB, L::Posten2WertA, L::Posten2WertB,
                           L::Posten2WertC}}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// ---- the save question ----

TEST(ConsistencyCheck, SaveQuestionYesWritesTheCorrectedYearBack) {
  CheckRun run;
  const std::vector<Bytes> schlaege = {schlag(1, 0, "A"), schlag(1, 0, "B")};
  const std::vector<Bytes> arbeiten = {arbeit(1, 0), arbeit(9, 0)};
  const std::vector<Bytes> flure = {flur(1, 0), flur(9, 0)};
  run.write(schlaege, arbeiten, flure);
  // The answers follow the order of the boxes: Yes to the duplicate, OK for the work orphan and
  // for the parcel orphan, Yes to saving.
  run.ui.answer(BoxResult::Yes).answerOk(2).answer(BoxResult::Yes);
  run.load();

  ASSERT_EQ(run.ui.texts(), (std::vector<std::string>{duplicateQuestion("A"), arbeitBox("9 Teil 0"),
                                                      flurBox("9 Teil 0"), kSaveQuestion}));
  EXPECT_EQ(run.ui.boxes.back().kind, BoxKind::Confirmation);
  EXPECT_EQ(run.ui.boxes.back().buttons, BoxButtons::YesNo);
  Bytes schlagKept = schlaege[0];
  TSchlagRec(schlagKept.data()).setErntejahr(2005);  // as every load sets them
  TSchlagRec(schlagKept.data()).setBetrSchlagNr(1);
  EXPECT_EQ(readBytes(run.file("SCHL2005.DAT")), schlagKept);
  Bytes arbeitKept = arbeiten[0];
  // This byte is 0 after the load and save. Everything else in the record comes back as it was
  // written, so cleaning leaves this record as it is.
  arbeitKept[L::Merker] = 0;
  EXPECT_EQ(readBytes(run.file("ARB2005.DAT")), arbeitKept);
  EXPECT_EQ(readBytes(run.file("FLUR2005.DAT")), flure[0]);
  // The backup holds both field records, byte for byte as they were before the load, so it is made
  // from the old file and not from the corrected list.
  EXPECT_EQ(readBytes(run.file("SCHL2005.bak")), concat(schlaege));
  EXPECT_FALSE(run.state.CheckOnLoad);
}

TEST(ConsistencyCheck, SaveQuestionNoLeavesTheFilesAlone) {
  CheckRun run;
  run.write({schlag(1, 0, "A")}, {arbeit(2, 0)}, {});
  // Read before the load, so that the later comparison would notice any rewriting of the file.
  const Bytes before = readBytes(run.file("ARB2005.DAT"));
  run.ui.answerOk().answer(BoxResult::No);
  run.load();
  EXPECT_EQ(run.ui.texts(), (std::vector<std::string>{arbeitBox("2 Teil 0"), kSaveQuestion}));
  // Declining the save does not undo the repair: the orphan is gone from memory while the file
  // still contains it.
  EXPECT_TRUE(run.store.data.ArbeitList.empty());
  EXPECT_EQ(readBytes(run.file("ARB2005.DAT")), before);
  EXPECT_FALSE(std::filesystem::exists(run.file("ARB2005.bak")));
  // The check counts as done for this program run even though the corrections were not saved.
  EXPECT_FALSE(run.state.CheckOnLoad);
}

TEST(ConsistencyCheck, BusyWhileCheckingAndArrowAfter) {
  CheckRun run;
  // Field and work record fit together, so no box appears and no answer needs to be queued; the
  // cursor changes are all that the load leaves to look at.
  run.write({schlag(1, 0, "A")}, {arbeit(1, 0)});
  run.load();
  // The load's own busy and arrow, then the check's.
  EXPECT_EQ(run.ui.cursors, (std::vector<CursorShape>{CursorShape::Busy, CursorShape::Arrow,
                                                      CursorShape::Busy, CursorShape::Arrow}));
}

}  // namespace
