/*
 * Exercises LoadYear on real files in a test folder: each test writes year files, loads them and
 * checks the lists, the log lines, the message boxes and the cursor shapes. The field file SCHL is
 * read first and decides the result: without it the load returns 1 and the other two files are not
 * read. A missing or unreadable ARB or FLUR file still gives 0. Besides reading, the load adjusts
 * records, filling in the year and number, passing Folgewert on and clearing invalid parcel data.
 * The consistency checks hang on the CheckOnLoad switch, which lives in the shared state and not
 * in the store.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cp1252.h"
#include "file_seam.h"
#include "file_services.h"
#include "store_fixture.h"
#include "system_traits.h"

namespace {
using ::testing::ElementsAre;

// StoreFixture is a base class, so it is complete before the member store is built from its
// context and folder. The checks are switched off here to keep their lines out of the log; tests
// that need them set the switch again before loading, which works because the store looks at the
// shared state during the load.
class StoreLoad : public ::testing::Test, public StoreFixture {
 protected:
  StoreLoad() { state.CheckOnLoad = false; }
  TOSchlaege store{context(), folder()};
};

// A stored number of 0 counts as unset and is replaced by the record's index, here 17, while the 5
// is kept. The harvest year is set from the year asked for.
TEST_F(StoreLoad, FieldRecordsGetTheYearAndAnOperationalNumber) {
  const Bytes zero = makeSchlag({.index = 17, .betrNr = 0});
  const Bytes five = makeSchlag({.index = 18, .betrNr = 5});
  writeRecords(file("SCHL2005.DAT"), {zero, five});

  EXPECT_EQ(store.LoadYear(2005), 0);
  ASSERT_EQ(store.data.SchlagList.size(), 2u);
  EXPECT_EQ(store.data.Erntejahr, 2005);
  EXPECT_EQ(store.data.SchlagList[0].BetrSchlagNr(), 17);
  EXPECT_EQ(store.data.SchlagList[1].BetrSchlagNr(), 5);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(store.data.SchlagList[i].Erntejahr(), 2005);
  // Apart from those two fields every byte is as read.
  Bytes expected = zero;
  // Applying the same two changes to the bytes that were written gives the full expected record,
  // so a change to any other byte fails the comparison.
  TSchlagRec(expected.data()).setErntejahr(2005);
  TSchlagRec(expected.data()).setBetrSchlagNr(17);
  EXPECT_EQ(0, std::memcmp(store.data.SchlagList.at(0), expected.data(), expected.size()));
}

// The index is signed and the number unsigned, both 16 bits wide: -2 is 0xFFFE, which reads as
// 65534.
TEST_F(StoreLoad, NegativeIndexBecomesItsSixteenBitsAsOperationalNumber) {
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({.index = -2, .betrNr = 0})});
  store.LoadYear(2005);
  EXPECT_EQ(store.data.SchlagList[0].BetrSchlagNr(), 65534);
}

// A record with Folgekennung 1 takes the Folgewert of the record before it, as that one stands
// after its own turn. Record 1 takes A from record 0, record 2 takes that A from record 1, record
// 3 has 2 and keeps its D, and record 4 takes the D: "AAADD".
TEST_F(StoreLoad, WorkRecordsLoseTheirMarkerAndInheritFolgewertForward) {
  const std::uint8_t kennung[] = {1, 1, 1, 2, 1};
  std::vector<Bytes> work;
  for (int i = 0; i < 5; ++i) {
    Bytes b = makeArbeit({.folgekennung = kennung[i]});
    b[ArbeitLayout::Merker] = 9;
    std::memset(b.data() + ArbeitLayout::Folgewert, 'A' + i, 4);
    // Each record gets its own letter, so the result shows which record a value came from.
    work.push_back(b);
  }
  TArbeitRec(work[0].data()).setFolgekennung(0);
  // The field file has to exist, or the load would end before it reads the work file.
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  writeRecords(file("ARB2005.DAT"), work);

  store.LoadYear(2005);
  ASSERT_EQ(store.data.ArbeitList.size(), 5u);
  std::string values;
  for (std::size_t i = 0; i < 5; ++i) {
    values += static_cast<char>(store.data.ArbeitList[i].Folgewert()[0]);
    EXPECT_EQ(store.data.ArbeitList[i].Merker(), 0);
  }
  EXPECT_EQ(values, "AAADD");
}

// With no record before it, the first one has nothing to inherit, even though its Folgekennung is
// 1.
TEST_F(StoreLoad, FirstWorkRecordKeepsItsOwnFolgewert) {
  Bytes first = makeArbeit({.folgekennung = 1});
  std::memset(first.data() + ArbeitLayout::Folgewert, 'Q', 4);
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  writeRecords(file("ARB2005.DAT"), {first});
  store.LoadYear(2005);
  EXPECT_EQ(store.data.ArbeitList[0].Folgewert()[0], 'Q');
}

TEST_F(StoreLoad, ZusatztextIsCleanedCharacterByCharacter) {
  Bytes longText = makeFlur({});
  // 25 is more than the 20 characters the field holds; the load sets such a length to 0 instead of
  // cutting it to 20.
  longText[FlurLayout::Zusatztext] = 25;
  Bytes mixed = makeFlur({});
  // Converted first because the length byte counts CP1252 bytes: these are five there, but six in
  // UTF-8, where "ä" takes two.
  const std::string chars = utf8ToCp1252("äb{z|");
  std::uint8_t* z = mixed.data() + FlurLayout::Zusatztext;
  z[0] = 5;
  std::memcpy(z + 1, chars.data(), 5);
  z[20] = 10;  // behind the length, still cleaned
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  writeRecords(file("FLUR2005.DAT"), {longText, mixed});

  store.LoadYear(2005);
  EXPECT_EQ(store.data.FlurList.at(0)[FlurLayout::Zusatztext], 0);
  const std::uint8_t* cleaned = store.data.FlurList.at(1) + FlurLayout::Zusatztext;
  // Bad characters become 0 in place, so the length stays 5 and nothing moves up. '{' (0x7B) is
  // kept, while '|' (0x7C), the umlaut and the line feed are cleared.
  EXPECT_EQ(cleaned[0], 5);
  EXPECT_EQ(std::vector<std::uint8_t>(cleaned + 1, cleaned + 6),
            (std::vector<std::uint8_t>{0, 'b', '{', 'z', 0}));
  EXPECT_EQ(cleaned[20], 0);
}

// One parcel record and whether its Typ and FlaecheL survive the load; if not, both are set to
// zero together.
struct TypCase {
  std::uint8_t typ;
  long double gesamt, teil, flaecheL;
  bool kept;
};

// The cases sit around two limits. Types 1, 3 and 14 are kept, 0 and 15 are not. The partial area
// plus FlaecheL may reach the total but not exceed it: 0.4 + 0.5 stays within 1.0, 0.4 + 0.7 does
// not, and 0.5 + 0.5 meets it exactly.
TEST_F(StoreLoad, TypAndFlaecheLStayOnlyWhenValid) {
  const TypCase cases[] = {
      {3, 1.0L, 0.4L, 0.5L, true},  {3, 1.0L, 0.4L, 0.7L, false}, {15, 1.0L, 0.4L, 0.1L, false},
      {0, 1.0L, 0.4L, 0.1L, false}, {14, 1.0L, 0.5L, 0.5L, true}, {1, 1.0L, 1.0L, 0.0L, true},
  };
  std::vector<Bytes> parts;
  for (const TypCase& c : cases)
    parts.push_back(makeFlur(
        {.gesamt = c.gesamt, .teilflaeche = c.teil, .typ = c.typ, .flaecheL = c.flaecheL}));
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  writeRecords(file("FLUR2005.DAT"), parts);

  store.LoadYear(2005);
  ASSERT_EQ(store.data.FlurList.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ConstFlurRec r = std::as_const(store.data.FlurList)[i];
    EXPECT_EQ(r.Typ(), cases[i].kept ? cases[i].typ : 0) << i;
    // Compared as the six stored bytes, so no conversion to a number can hide a difference.
    const std::uint8_t* l = r.bytes() + FlurLayout::FlaecheL;
    if (cases[i].kept)
      EXPECT_EQ(0, std::memcmp(l, parts[i].data() + FlurLayout::FlaecheL, 6)) << i;
    else
      EXPECT_EQ(std::vector<std::uint8_t>(l, l + 6), std::vector<std::uint8_t>(6, 0)) << i;
  }
}

// Line a shows the record as read and line b as cleaned: type 15 is invalid, so T and L drop to 0
// while both other areas stay. The missing work file costs one error line and the load goes on to
// the parcels.
TEST_F(StoreLoad, FlurLoadWritesBeforeAndAfterDetailLines) {
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  writeRecords(file("FLUR2005.DAT"),
               {makeFlur({.gesamt = 12.5L, .teilflaeche = 2.25L, .typ = 15, .flaecheL = 1})});
  store.LoadYear(2005);
  const auto lines = logLines();
  const std::string data = this->data;
  EXPECT_THAT(lines,
              ElementsAre("CALL   Schlagliste einlesen 2005",
                          "IO     Datei einlesen " + data + "/SCHL2005.DAT",
                          "IO     Datei einlesen " + data + "/ARB2005.DAT",
                          "ERROR  Datei " + data + "/ARB2005.DAT konnte nicht gefunden werden",
                          "IO     Datei einlesen " + data + "/FLUR2005.DAT",
                          "DETAIL a Flur einlesen  G: 12,5000  N:  2,2500 T: 15 L:  1,0000",
                          "DETAIL b Flur einlesen  G: 12,5000  N:  2,2500 T:  0 L:  0,0000"));
}

TEST_F(StoreLoad, MissingFieldFileEmptiesTheListsAndReadsNothingElse) {
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  writeRecords(file("ARB2006.DAT"), {makeArbeit({})});
  writeRecords(file("FLUR2006.DAT"), {makeFlur({})});
  // Fills the store from 2005 first, so that the failed load has a field list to empty and a year
  // to leave alone.
  store.LoadYear(2005);
  // Log and cursors are emptied so that the expectations below see the second load alone.
  clearLog();
  ui.cursors.clear();

  EXPECT_EQ(store.LoadYear(2006), 1);
  EXPECT_TRUE(store.data.SchlagList.empty());
  EXPECT_TRUE(store.data.ArbeitList.empty());
  EXPECT_TRUE(store.data.FlurList.empty());
  EXPECT_EQ(store.data.Erntejahr, 2005);
  EXPECT_THAT(logLines(),
              ElementsAre("CALL   Schlagliste einlesen 2006",
                          "IO     Datei einlesen " + data + "/SCHL2006.DAT",
                          "ERROR  Datei " + data + "/SCHL2006.DAT konnte nicht gefunden werden"));
  // A load that ends early leaves the Default cursor, one that runs to its end the Arrow.
  EXPECT_THAT(ui.cursors, ElementsAre(CursorShape::Busy, CursorShape::Default));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(StoreLoad, TruncatedFieldFileKeepsWholeRecordsReportsAndGoesOn) {
  Bytes bytes =
      concat({makeSchlag({.index = 1}), makeSchlag({.index = 2}), makeSchlag({.index = 3})});
  // 100 bytes are too few for a fourth record, so they are dropped and reported as a read error.
  bytes.resize(bytes.size() + 100, 0x55);
  writeBytes(file("SCHL2005.DAT"), bytes);
  writeRecords(file("ARB2005.DAT"), {makeArbeit({})});
  writeRecords(file("FLUR2005.DAT"), {makeFlur({})});
  // The answer has to be queued before the load, because the error box opens while LoadYear runs.
  ui.answerOk();

  EXPECT_EQ(store.LoadYear(2005), 0);
  EXPECT_EQ(store.data.SchlagList.size(), 3u);
  EXPECT_EQ(store.data.ArbeitList.size(), 1u);
  EXPECT_EQ(store.data.FlurList.size(), 1u);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(ui.boxes[0].text, "Fehler beim Lesen der Datei SCHL2005.DAT");
  EXPECT_EQ(ui.boxes[0].buttons, BoxButtons::Ok);
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 3u);
  // Index 2 follows the CALL and IO lines. What comes after the colon is the system's or the
  // reader's wording, so the test asks just that it is not empty.
  EXPECT_EQ(lines[2].rfind("ERROR  SCHL2005.DAT : ", 0), 0u) << lines[2];
  EXPECT_GT(lines[2].size(), std::string("ERROR  SCHL2005.DAT : ").size());
}

TEST_F(StoreLoad, TruncatedWorkAndParcelFilesKeepTheirWholeRecords) {
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  Bytes work = concat({makeArbeit({}), makeArbeit({})});
  work.resize(work.size() + 1);
  writeBytes(file("ARB2005.DAT"), work);
  Bytes parts = makeFlur({});
  parts.resize(parts.size() + 255);
  writeBytes(file("FLUR2005.DAT"), parts);
  // Each of the two damaged files opens a box of its own, so two answers are needed.
  ui.answerOk(2);

  EXPECT_EQ(store.LoadYear(2005), 0);
  EXPECT_EQ(store.data.ArbeitList.size(), 2u);
  EXPECT_EQ(store.data.FlurList.size(), 1u);
  EXPECT_EQ(ui.texts(), (std::vector<std::string>{"Fehler beim Lesen der Datei ARB2005.DAT",
                                                  "Fehler beim Lesen der Datei FLUR2005.DAT"}));
}

TEST_F(StoreLoad, FieldFileThatCannotBeOpenedEndsTheLoad) {
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  writeRecords(file("ARB2005.DAT"), {makeArbeit({})});
  // Makes opening the file whose name contains SCHL2005 fail although it exists. The result is
  // kept in a variable so that the failure is disarmed before any expectation can end the test.
  fileseam::arm({FileOp::Open, 1, false, false, "SCHL2005"});
  const int result = store.LoadYear(2005);
  fileseam::disarm();

  EXPECT_EQ(result, 1);
  EXPECT_TRUE(store.data.ArbeitList.empty());
  // The year is still that of a new store, since it is not set when the field file fails.
  EXPECT_EQ(store.data.Erntejahr, 0);
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].rfind("ERROR  " + data + "/SCHL2005.DAT ", 0), 0u) << lines[2];
  EXPECT_EQ(ui.cursors.back(), CursorShape::Default);
}

TEST_F(StoreLoad, MissingParcelFileLogsOnlyTheError) {
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  writeRecords(file("ARB2005.DAT"), {makeArbeit({})});
  store.LoadYear(2005);
  EXPECT_THAT(logLines(),
              ElementsAre("CALL   Schlagliste einlesen 2005",
                          "IO     Datei einlesen " + data + "/SCHL2005.DAT",
                          "IO     Datei einlesen " + data + "/ARB2005.DAT",
                          "ERROR  Datei " + data + "/FLUR2005.DAT konnte nicht gefunden werden"));
  EXPECT_THAT(ui.cursors, ElementsAre(CursorShape::Busy, CursorShape::Arrow));
}

// The file is there but cannot be opened: it is logged and handed to the caller as a file that
// could not be read (who tells the user with its full path), and the checks wait.
TEST_F(StoreLoad, WorkOrParcelFileThatCannotBeOpenedIsSkippedAndHandedOn) {
  // Switched on so that the last line can show it is still on: the checks were put off, not run on
  // incomplete data.
  state.CheckOnLoad = true;
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  writeRecords(file("ARB2005.DAT"), {makeArbeit({})});
  writeRecords(file("FLUR2005.DAT"), {makeFlur({})});
  fileseam::arm({FileOp::Open, 1, false, false, "ARB2005"});
  EXPECT_EQ(store.LoadYear(2005), 0);
  fileseam::disarm();
  EXPECT_TRUE(store.data.ArbeitList.empty());
  EXPECT_EQ(store.data.FlurList.size(), 1u);
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3].rfind("ERROR  " + data + "/ARB2005.DAT ", 0), 0u) << lines[3];
  // Unlike a truncated file, one that cannot be opened shows no box here; it is reported through
  // lastLoad().
  EXPECT_TRUE(ui.texts().empty());
  ASSERT_EQ(store.lastLoad().unreadFiles.size(), 1u);
  EXPECT_EQ(store.lastLoad().unreadFiles[0].path, data + "/ARB2005.DAT");
  EXPECT_TRUE(state.CheckOnLoad);
}

// A folder copied from a Windows machine or a USB stick names its files in any case: each is
// read under the name it has, and logged so.
TEST_F(StoreLoad, YearFilesAreFoundWhateverTheCaseOfTheirNames) {
  SKIP_ON_WINDOWS("the system finds a name in any case itself");
  writeRecords(file("schl2005.dat"), {makeSchlag({.index = 1}), makeSchlag({.index = 2})});
  writeRecords(file("Arb2005.Dat"), {makeArbeit({.index = 1})});
  writeRecords(file("FLUR2005.dat"), {makeFlur({.index = 1, .gesamt = 2, .teilflaeche = 1})});

  EXPECT_EQ(store.LoadYear(2005), 0);
  EXPECT_EQ(store.data.SchlagList.size(), 2u);
  EXPECT_EQ(store.data.ArbeitList.size(), 1u);
  EXPECT_EQ(store.data.FlurList.size(), 1u);
  const std::vector<std::string> lines = logLines();
  // Only the first four lines are compared, because the detail lines of the parcel record come
  // after them.
  EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              ElementsAre("CALL   Schlagliste einlesen 2005",
                          "IO     Datei einlesen " + data + "/schl2005.dat",
                          "IO     Datei einlesen " + data + "/Arb2005.Dat",
                          "IO     Datei einlesen " + data + "/FLUR2005.dat"));
  EXPECT_TRUE(store.lastLoad().unreadFiles.empty());
  // The name is remembered in the spelling found in the folder, not in the capitals that LoadYear
  // starts from.
  EXPECT_EQ(store.lastLoad().seen.count("schl2005.dat"), 1u);
}

// Two names that differ only in case: which one is meant is anybody's guess, so neither is
// read; the file is handed on as unread with both names, and the checks wait.
TEST_F(StoreLoad, NamesThatDifferOnlyInCaseAreReadAsNeither) {
  SKIP_ON_WINDOWS("names that differ only in case are one name there");
  struct Case {
    // A twin of the field file ends the load with 1 and no fields; a twin of the work file costs
    // only the work records.
    const char* twin;  // a second name beside the fixture's files
    int result;
    std::size_t fields;
    std::string unread, reason;
  };
  const Case cases[] = {
      {"schl2005.dat", 1, 0, "SCHL2005.DAT",
       "Die Dateinamen SCHL2005.DAT und schl2005.dat unterscheiden sich nur in Groß- und "
       "Kleinschreibung"},
      {"arb2005.DAT", 0, 1, "ARB2005.DAT",
       "Die Dateinamen ARB2005.DAT und arb2005.DAT unterscheiden sich nur in Groß- und "
       "Kleinschreibung"},
  };
  for (const Case& c : cases) {
    // A fixture for each case gives it a folder and log of its own, so the first twin cannot
    // disturb the second case.
    StoreFixture f;
    f.state.CheckOnLoad = true;
    writeRecords(f.file("SCHL2005.DAT"), {makeSchlag({})});
    writeRecords(f.file("ARB2005.DAT"), {makeArbeit({})});
    // The content does not matter, even for the twin of the field file, as neither of the two
    // names is read.
    writeRecords(f.file(c.twin), {makeArbeit({.seed = 9})});
    TOSchlaege s(f.context(), f.folder());

    EXPECT_EQ(s.LoadYear(2005), c.result) << c.twin;
    EXPECT_EQ(s.data.SchlagList.size(), c.fields) << c.twin;
    EXPECT_TRUE(s.data.ArbeitList.empty()) << c.twin;
    // The absent parcel file is not in this list: missing is not the same as unread.
    ASSERT_EQ(s.lastLoad().unreadFiles.size(), 1u) << c.twin;
    EXPECT_EQ(s.lastLoad().unreadFiles[0].path, f.file(c.unread));
    EXPECT_EQ(toUtf8(s.lastLoad().unreadFiles[0].reason), c.reason);
    const std::vector<std::string> lines = f.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ERROR  " + f.file(c.unread) + " " + c.reason),
              lines.end())
        << c.twin;
    EXPECT_TRUE(f.state.CheckOnLoad) << c.twin;
  }
}

// Records are logged as they are read, so the lines of the whole ones come before the error
// that ended the reading.
TEST_F(StoreLoad, ParcelDetailLinesComeBeforeTheReadError) {
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  Bytes parts = makeFlur({.gesamt = 1, .teilflaeche = 1});
  // One whole record and ten bytes of another: the first yields lines a and b, the rest the error.
  parts.resize(parts.size() + 10);
  writeBytes(file("FLUR2005.DAT"), parts);
  ui.answerOk();
  store.LoadYear(2005);
  const auto lines = logLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3].rfind("DETAIL a Flur einlesen", 0), 0u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("DETAIL b Flur einlesen", 0), 0u);
  EXPECT_EQ(lines.back().rfind("ERROR  FLUR2005.DAT : ", 0), 0u);
}

// The count runs over the whole log, which is not cleared in between, so it goes 0, 1, 1. The last
// load uses a second store on the same context and still runs no checks, because the first one
// turned off the switch they share.
TEST_F(StoreLoad, OnlyTheFirstLoadThatFindsItsFieldFileRunsTheChecks) {
  state.CheckOnLoad = true;
  const auto checkLines = [this] {
    int n = 0;
    for (const auto& l : logLines()) n += l == "ABLAUF Prüfung der Datenkonsistenz";
    return n;
  };
  store.LoadYear(2005);  // no field file: no checks, the switch stays
  EXPECT_TRUE(state.CheckOnLoad);
  EXPECT_EQ(checkLines(), 0);

  writeRecords(file("SCHL2005.DAT"), {makeSchlag({})});
  store.LoadYear(2005);
  EXPECT_FALSE(state.CheckOnLoad);
  EXPECT_EQ(checkLines(), 1);

  TOSchlaege other(context(), folder());
  other.LoadYear(2005);
  EXPECT_EQ(checkLines(), 1);
}

// A file of zero length holds zero whole records and no remainder, so it is neither missing nor
// damaged.
TEST_F(StoreLoad, EmptyFilesGiveEmptyLists) {
  writeBytes(file("SCHL2005.DAT"), {});
  writeBytes(file("ARB2005.DAT"), {});
  writeBytes(file("FLUR2005.DAT"), {});
  EXPECT_EQ(store.LoadYear(2005), 0);
  EXPECT_TRUE(store.data.SchlagList.empty());
  EXPECT_TRUE(ui.boxes.empty());
}
}  // namespace
