// Damaged files of every kind load without a crash, each with its report; a file that is there
// but cannot be read is never taken for a missing one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "cp1252.h"
#include "file_services.h"
#include "store_fixture.h"

namespace {
using ::testing::Contains;
using ::testing::HasSubstr;

// Answers No to every question and OK to every message.
class NoUser : public Interaction {
 public:
  BoxResult messageBox(BoxKind, const Text& text, BoxButtons buttons, int) override {
    texts.push_back(toUtf8(text));
    return buttons == BoxButtons::YesNo ? BoxResult::No : BoxResult::Ok;
  }
  void setCursor(CursorShape) override {}
  std::vector<std::string> texts;
};

struct Damaged : StoreFixture {
  StoreContext ctx() { return {state, log, user, ','}; }
  NoUser user;
};

class DamagedInput : public ::testing::Test, public Damaged {};

struct FileCase {
  const char* name;
  std::function<void(Damaged&)> make;
  int result;
  std::size_t fields, work, parts;
  std::vector<std::string> boxes;
  std::string logPart;  // a text some log line must contain
  std::size_t unread;   // files that are there but could not be read
  bool readWhole;
};

TEST_F(DamagedInput, BrokenFilesLoadWithTheirReports) {
  const auto good = [](Damaged& t) {
    writeRecords(t.file("SCHL2005.DAT"), {makeSchlag({.index = 1}), makeSchlag({.index = 2})});
    writeRecords(t.file("ARB2005.DAT"), {makeArbeit({.index = 1})});
    writeRecords(t.file("FLUR2005.DAT"), {makeFlur({.index = 2})});
  };
  const auto truncate = [](Damaged& t, const char* name, std::size_t by) {
    Bytes b = readBytes(t.file(name));
    b.resize(b.size() - by);
    writeBytes(t.file(name), b);
  };
  const auto folderInstead = [](Damaged& t, const char* name) {
    std::filesystem::remove(t.file(name));
    createFolder(t.file(name));
  };
  const std::vector<FileCase> cases = {
      {"empty files",
       [](Damaged& t) {
         for (const char* n : {"SCHL2005.DAT", "ARB2005.DAT", "FLUR2005.DAT"})
           writeBytes(t.file(n), {});
       },
       0,
       0,
       0,
       0,
       {},
       "CALL   Schlagliste einlesen 2005",
       0,
       true},
      {"field file cut in a record",
       [&](Damaged& t) { good(t), truncate(t, "SCHL2005.DAT", 1); },
       0,
       1,
       1,
       1,
       {"Fehler beim Lesen der Datei SCHL2005.DAT"},
       "ERROR  SCHL2005.DAT : ",
       0,
       false},
      {"work file cut in a record",
       [&](Damaged& t) { good(t), truncate(t, "ARB2005.DAT", 511); },
       0,
       2,
       0,
       1,
       {"Fehler beim Lesen der Datei ARB2005.DAT"},
       "ERROR  ARB2005.DAT : ",
       0,
       false},
      {"parcel file cut in a record",
       [&](Damaged& t) { good(t), truncate(t, "FLUR2005.DAT", 255); },
       0,
       2,
       1,
       0,
       {"Fehler beim Lesen der Datei FLUR2005.DAT"},
       "ERROR  FLUR2005.DAT : ",
       0,
       false},
      {"field file is a folder",
       [&](Damaged& t) { good(t), folderInstead(t, "SCHL2005.DAT"); },
       1,
       0,
       0,
       0,
       {},
       "SCHL2005.DAT Ist ein Ordner",
       1,
       false},
      {"work file is a folder",
       [&](Damaged& t) { good(t), folderInstead(t, "ARB2005.DAT"); },
       0,
       2,
       0,
       1,
       {},
       "ARB2005.DAT Ist ein Ordner",
       1,
       false},
#ifndef _WIN32  // Windows has no FIFOs
      {"work file is a FIFO",
       [&](Damaged& t) {
         good(t);
         std::filesystem::remove(t.file("ARB2005.DAT"));
         ASSERT_EQ(::mkfifo(t.file("ARB2005.DAT").c_str(), 0666), 0);
       },
       0,
       2,
       0,
       1,
       {},
       "ARB2005.DAT Keine reguläre Datei",
       1,
       false},
#endif
      {"parcel file is a folder",
       [&](Damaged& t) { good(t), folderInstead(t, "FLUR2005.DAT"); },
       0,
       2,
       1,
       0,
       {},
       "FLUR2005.DAT Ist ein Ordner",
       1,
       false},
  };
  for (const FileCase& c : cases) {
    Damaged t;
    t.state.CheckOnLoad = false;
    c.make(t);
    TOSchlaege store(t.ctx(), t.folder());
    EXPECT_EQ(store.LoadYear(2005), c.result) << c.name;
    EXPECT_EQ(store.data.SchlagList.size(), c.fields) << c.name;
    EXPECT_EQ(store.data.ArbeitList.size(), c.work) << c.name;
    EXPECT_EQ(store.data.FlurList.size(), c.parts) << c.name;
    EXPECT_EQ(t.user.texts, c.boxes) << c.name;
    EXPECT_EQ(store.lastLoad().unreadFiles.size(), c.unread) << c.name;
    EXPECT_EQ(store.lastLoad().readWhole, c.readWhole) << c.name;
    bool found = false;
    for (const auto& l : t.logLines()) found |= l.find(c.logPart) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": " << c.logPart;
  }
}

// Length bytes beyond every text's size, garbage behind zero exponents, the extremes of the
// index fields and every kind of Typ: the load and both checks run through, texts are read at
// their declared size, and a save writes the untouched bytes back as they were.
TEST_F(DamagedInput, OutOfRangeFieldsAreReadAtTheirDeclaredSize) {
  Bytes field =
      makeSchlag({.index = 32767, .name = Text::fromCp1252(std::string(15, 'N')), .betrNr = 1});
  field[SchlagLayout::Schlagname] = 255;
  std::memcpy(field.data() + SchlagLayout::Schlagflaeche, "\x00\x11\x22\x33\x44\x55", 6);
  const Bytes twin = field;  // a duplicate: its question shows the name at 15 characters
  Bytes low = makeSchlag({.index = -32768, .betrNr = 2});
  std::vector<Bytes> work = {makeArbeit({.index = 65535}), makeArbeit({.index = 32767})};
  for (Bytes& w : work) {
    for (std::size_t o : {ArbeitLayout::Posten1Text, ArbeitLayout::Posten2Text}) w[o] = 200;
    for (std::size_t o : {ArbeitLayout::Posten1Kurztext, ArbeitLayout::Posten2Kurztext}) w[o] = 99;
  }
  std::vector<Bytes> parts;
  for (const std::uint8_t typ : {0, 15, 255}) {
    Bytes p = makeFlur({.index = -32768, .typ = typ, .flaecheL = 0.5L});
    for (std::size_t o :
         {FlurLayout::FlurstText1, FlurLayout::FlurstText2, FlurLayout::FlurstText3})
      p[o] = 250;
    std::memcpy(p.data() + FlurLayout::Teilflaeche, "\x00\xFF\xFF\xFF\xFF\xFF", 6);
    parts.push_back(p);
  }
  writeRecords(file("SCHL2005.DAT"), {field, twin, low});
  writeRecords(file("ARB2005.DAT"), work);
  writeRecords(file("FLUR2005.DAT"), parts);

  TOSchlaege store(ctx(), folder());
  EXPECT_EQ(store.LoadYear(2005), 0);
  EXPECT_EQ(store.data.SchlagList[0].Schlagname().cp1252(), std::string(15, 'N'));
  EXPECT_EQ(store.data.SchlagList[0].Schlagflaeche(), 0.0L);
  for (std::size_t i = 0; i < store.data.FlurList.size(); ++i)
    EXPECT_EQ(store.data.FlurList[i].Typ(), 0);
  EXPECT_THAT(user.texts, Contains(HasSubstr("NNNNNNNNNNNNNNN")));
  // Work record 65535 belongs to no field; 32767 to the first.
  EXPECT_THAT(
      user.texts,
      Contains("Es befinden sich noch Arbeitsdaten zur SchlagNr. 65535 Teil 0 in der Datei!"));
  EXPECT_EQ(store.data.ArbeitList.size(), 1u);

  // The zero-exponent bytes and the long length byte go back to disk unchanged.
  state.BackupEnabled = false;
  store.SaveYear(SaveOccasion::Correction);
  const Bytes saved = readBytes(file("SCHL2005.DAT"));
  EXPECT_EQ(saved[SchlagLayout::Schlagname], 255);
  EXPECT_EQ(0,
            std::memcmp(saved.data() + SchlagLayout::Schlagflaeche, "\x00\x11\x22\x33\x44\x55", 6));
}

// Areas with the largest exponent overflow a sum: the failure stops the load with its text,
// for the front end to show, and the checks are offered again on the next load.
TEST_F(DamagedInput, AreaSumBeyondTheRealRangeStopsTheLoadWithItsError) {
  const Bytes huge =
      makeFlur({.index = 1, .gesamt = std::ldexp(1.0L, 126), .teilflaeche = std::ldexp(1.0L, 126)});
  writeRecords(file("SCHL2005.DAT"), {makeSchlag({.index = 1})});
  writeRecords(file("FLUR2005.DAT"), {huge, huge});
  TOSchlaege store(ctx(), folder());
  EXPECT_THROW(store.LoadYear(2005), RealOverflow);
  EXPECT_TRUE(state.CheckOnLoad);
}
}  // namespace
