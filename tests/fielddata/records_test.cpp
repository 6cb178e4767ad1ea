#include <gtest/gtest.h>

#include <cstring>

#include "fixture_records.h"
#include "record_list.h"
#include "records.h"
#include "store_fixture.h"

namespace {

TEST(FileNames, YearWithoutLeadingZeros) {
  EXPECT_EQ(SchlagFileName(2005), "SCHL2005.DAT");
  EXPECT_EQ(ArbeitFileName(2005), "ARB2005.DAT");
  EXPECT_EQ(FlurFileName(2005), "FLUR2005.DAT");
  EXPECT_EQ(SchlagFileName(999), "SCHL999.DAT");
  EXPECT_EQ(SchlagFileName(0), "SCHL0.DAT");
  EXPECT_EQ(FlurFileName(65535), "FLUR65535.DAT");
}

TEST(ShortText, ReadsAtMostItsSizeAndWritingKeepsTheUnusedBytes) {
  std::uint8_t field[16];
  std::memset(field, 'x', sizeof field);
  field[0] = 200;  // beyond the declared size
  EXPECT_EQ(readShortText(field, 15).cp1252(), std::string(15, 'x'));
  writeShortText(field, 15, "abc");
  EXPECT_EQ(field[0], 3);
  EXPECT_EQ(readShortText(field, 15), "abc");
  EXPECT_EQ(field[4], 'x');
  writeShortText(field, 15, Text::fromCp1252(std::string(20, 'y')));
  EXPECT_EQ(field[0], 15);
}

// Each field sits at its offset, little-endian, and writing it touches no other byte.
TEST(Records, FieldsSitAtTheirOffsetsLittleEndian) {
  Bytes s = patternBytes(SchlagLayout::Size, 9);
  const Bytes before = s;
  TSchlagRec r(s.data());
  r.setSchlagIndex(-2);
  r.setTeil(7);
  r.setErntejahr(0x07D5);
  r.setBetrSchlagNr(0xABCD);
  r.setSchlagflaeche(1.0L);
  const std::pair<std::size_t, std::vector<std::uint8_t>> expected[] = {
      {0, {0xFE, 0xFF}},
      {2, {7}},
      {3, {0xD5, 0x07}},
      {499, {0xCD, 0xAB}},
      {21, {0x81, 0, 0, 0, 0, 0}}};
  std::vector<bool> touched(s.size());
  for (const auto& [offset, bytes] : expected)
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      EXPECT_EQ(s[offset + k], bytes[k]) << offset + k;
      touched[offset + k] = true;
    }
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!touched[i]) {
      EXPECT_EQ(s[i], before[i]) << i;
    }

  Bytes a(ArbeitLayout::Size, 0);
  TArbeitRec w(a.data());
  w.setSchlagIndex(40000);
  w.setArt(6);
  w.setTeil(3);
  w.setFolgekennung(1);
  EXPECT_EQ((std::vector<std::uint8_t>{a[2], a[3], a[4], a[5], a[15]}),
            (std::vector<std::uint8_t>{0x40, 0x9C, 6, 3, 1}));

  Bytes f(FlurLayout::Size, 0);
  TFlurRec p(f.data());
  p.setSchlagIndex(300);
  p.setTeil(-1);
  p.setTyp(14);
  EXPECT_EQ((std::vector<std::uint8_t>{f[0], f[1], f[2], f[3], f[139]}),
            (std::vector<std::uint8_t>{0x2C, 0x01, 0xFF, 0xFF, 14}));
}

TEST(RecordList, StableRemovalAndGrowthKeepRecordsWhole) {
  RecordList list(SchlagLayout::Size);
  std::vector<Bytes> all;
  for (int i = 0; i < 100; ++i) {
    all.push_back(
        makeSchlag({.index = static_cast<std::int16_t>(i), .seed = static_cast<std::uint8_t>(i)}));
    list.append(all.back().data());
  }
  list.removeWhere([](std::size_t i) { return i % 3 == 0; });
  ASSERT_EQ(list.size(), 66u);
  std::size_t k = 0;
  for (int i = 0; i < 100; ++i)
    if (i % 3 != 0) {
      EXPECT_EQ(0, std::memcmp(list.at(k++), all[i].data(), SchlagLayout::Size)) << i;
    }
}

// Records of the list itself may be appended to it, one or several at a time, also where the
// list must grow (and its block move) to take them.
TEST(RecordList, AppendingItsOwnRecordsSurvivesGrowth) {
  RecordList list(SchlagLayout::Size);
  std::vector<Bytes> all;
  for (int i = 0; i < 3; ++i) {
    all.push_back(
        makeSchlag({.index = static_cast<std::int16_t>(i), .seed = static_cast<std::uint8_t>(i)}));
    list.append(all.back().data());
  }
  for (std::size_t i = 0; list.size() < 20000; ++i) {
    all.push_back(all[i % 3]);
    list.append(list.at(i % 3));
    if (i % 7 == 0) {
      const Bytes first = all[0], second = all[1];
      all.push_back(first);
      all.push_back(second);
      list.append(list.at(0), 2);
    }
  }
  ASSERT_EQ(list.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    ASSERT_EQ(0, std::memcmp(list.at(i), all[i].data(), SchlagLayout::Size)) << i;
}

// A list filled into lent room hands its records over in place; one that outgrew the room has
// moved away with its records and is copied instead.
TEST(RecordList, LentRoomIsTakenOverInPlaceOrLeftWhenOutgrown) {
  // Room for 3 is lent; 2 records fit, 40 outgrow even the page the room is rounded up to.
  for (const std::size_t filled : {std::size_t{2}, std::size_t{40}}) {
    RecordList owner(SchlagLayout::Size);
    const Bytes first = makeSchlag({.index = 1});
    owner.append(first.data());
    RecordList borrower = owner.lendTail(3);
    borrower.clear();  // a load starts by emptying its lists; the room stays
    std::vector<Bytes> added;
    for (std::size_t i = 0; i < filled; ++i) {
      added.push_back(makeSchlag(
          {.index = static_cast<std::int16_t>(i + 2), .seed = static_cast<std::uint8_t>(i)}));
      borrower.append(added.back().data());
    }
    const bool inPlace = owner.takeLent(borrower);
    EXPECT_EQ(inPlace, filled == 2);
    if (!inPlace) {
      EXPECT_EQ(owner.size(), 1u);
      owner.append(borrower.data(), borrower.size());
    }
    ASSERT_EQ(owner.size(), filled + 1);
    EXPECT_EQ(0, std::memcmp(owner.at(0), first.data(), first.size()));
    for (std::size_t i = 0; i < filled; ++i)
      EXPECT_EQ(0, std::memcmp(owner.at(i + 1), added[i].data(), added[i].size())) << i;
  }
}

// Loading and saving without any change gives back the files byte for byte: the uninterpreted
// ranges and the bytes behind each text's length travel along untouched.
TEST(Records, LoadAndSaveKeepsEveryByte) {
  StoreFixture f;
  f.state.CheckOnLoad = false;
  std::vector<Bytes> fields, work, parts;
  for (int i = 0; i < 5; ++i) {
    Bytes s = makeSchlag({.index = static_cast<std::int16_t>(i + 1),
                          .betrNr = 1,
                          .seed = static_cast<std::uint8_t>(i)});
    TSchlagRec(s.data()).setErntejahr(2005);
    s[SchlagLayout::Schlagname] = 3;  // short name, garbage behind it
    fields.push_back(s);
    Bytes w = makeArbeit(
        {.index = static_cast<std::uint16_t>(i + 1), .seed = static_cast<std::uint8_t>(i + 50)});
    w[ArbeitLayout::Merker] = 0;
    work.push_back(w);
    Bytes p = makeFlur(
        {.index = static_cast<std::int16_t>(i + 1), .seed = static_cast<std::uint8_t>(i + 90)});
    p[FlurLayout::FlurstText2] = 77;  // beyond its size: read as 10, kept as 77
    parts.push_back(p);
  }
  writeRecords(f.file("SCHL2005.DAT"), fields);
  writeRecords(f.file("ARB2005.DAT"), work);
  writeRecords(f.file("FLUR2005.DAT"), parts);
  TOSchlaege store(f.context(), f.folder());
  ASSERT_EQ(store.LoadYear(2005), 0);
  f.state.BackupEnabled = false;
  TOSchlaege elsewhere(f.context(), DataFolder(f.tmp.path()));
  elsewhere.data = std::move(store.data);
  ASSERT_EQ(elsewhere.SaveYear(SaveOccasion::Correction).end, SaveOutcome::End::Written);
  EXPECT_EQ(readBytes(f.tmp / "SCHL2005.DAT"), concat(fields));
  EXPECT_EQ(readBytes(f.tmp / "ARB2005.DAT"), concat(work));
  EXPECT_EQ(readBytes(f.tmp / "FLUR2005.DAT"), concat(parts));
}
}  // namespace
