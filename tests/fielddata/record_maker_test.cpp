/*
 * Checks that makeRecord turns a set of named field values into the bytes of a Schlag, Arbeit or
 * Flur record. A field that is given is written over a background, and an unset one leaves the
 * background bytes as they were, which is why most cases use a patterned background. Results are
 * read back through the Const record views or, for the short text field, compared byte by byte.
 * The last test covers a call without a background and one with a background of the wrong length.
 */
#include "record_maker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "fixture_records.h"

namespace {

// Every field with a value of its own, so that one written into another's place shows.
TEST(RecordMaker, EachFieldReadsBackAndUnsetOnesKeepTheBackground) {
  // A pattern instead of zeros: if an unset field were written as 0, the bytes underneath would
  // change and the comparison below would notice.
  const Bytes schlagBackground = patternBytes(SchlagLayout::Size, 4);
  EXPECT_EQ(makeRecord(SchlagFields{}, schlagBackground), schlagBackground);
  // The values also probe width and sign: -3 needs a signed index, 2011 needs two bytes, and 40001
  // is above 32767, the most a signed 16-bit number holds. 2.5 is exact in binary, so it can be
  // compared with ==.
  const Bytes s = makeRecord(SchlagFields{.schlagIndex = -3,
                                          .teil = 4,
                                          .erntejahr = 2011,
                                          .schlagname = "Große Breite",
                                          .schlagflaeche = 2.5L,
                                          .betrSchlagNr = 40001},
                             schlagBackground);
  const ConstSchlagRec sr(s.data());
  EXPECT_EQ(sr.SchlagIndex(), -3);
  EXPECT_EQ(sr.Teil(), 4);
  EXPECT_EQ(sr.Erntejahr(), 2011);
  EXPECT_EQ(sr.Schlagname(), "Große Breite");
  EXPECT_EQ(sr.Schlagflaeche(), 2.5L);
  EXPECT_EQ(sr.BetrSchlagNr(), 40001);

  const Bytes arbeitBackground = patternBytes(ArbeitLayout::Size, 5);
  EXPECT_EQ(makeRecord(ArbeitFields{}, arbeitBackground), arbeitBackground);
  // The index is unsigned in this record: 50000 would come back negative from a signed 16-bit
  // field.
  const Bytes a = makeRecord(ArbeitFields{.schlagIndex = 50000,
                                          .art = 2,
                                          .teil = 3,
                                          .merker = 4,
                                          .folgekennung = 5,
                                          .posten1Text = "Weizen",
                                          .posten1Kurztext = "kg",
                                          .posten1WertA = 1.5L,
                                          .posten1WertB = 2.5L,
                                          .posten1Modus = 6,
                                          .posten2Text = "Kalk",
                                          .posten2Kurztext = "dt",
                                          .posten2WertA = 3.5L,
                                          .posten2WertB = 4.5L,
                                          .posten2WertC = 5.5L},
                             arbeitBackground);
  const ConstArbeitRec ar(a.data());
  EXPECT_EQ(ar.SchlagIndex(), 50000);
  EXPECT_EQ(ar.Art(), 2);
  EXPECT_EQ(ar.Teil(), 3);
  EXPECT_EQ(ar.Merker(), 4);
  EXPECT_EQ(ar.Folgekennung(), 5);
  EXPECT_EQ(ar.Posten1Text(), "Weizen");
  EXPECT_EQ(ar.Posten1Kurztext(), "kg");
  EXPECT_EQ(ar.Posten1WertA(), 1.5L);
  EXPECT_EQ(ar.Posten1WertB(), 2.5L);
  EXPECT_EQ(ar.Posten1Modus(), 6);
  EXPECT_EQ(ar.Posten2Text(), "Kalk");
  EXPECT_EQ(ar.Posten2Kurztext(), "dt");
  EXPECT_EQ(ar.Posten2WertA(), 3.5L);
  EXPECT_EQ(ar.Posten2WertB(), 4.5L);
  EXPECT_EQ(ar.Posten2WertC(), 5.5L);

  const Bytes flurBackground = patternBytes(FlurLayout::Size, 6);
  EXPECT_EQ(makeRecord(FlurFields{}, flurBackground), flurBackground);
  // Teil takes two bytes here, so 300 fits, whereas the Schlag record stores it in one.
  const Bytes f = makeRecord(FlurFields{.schlagIndex = -7,
                                        .teil = 300,
                                        .flurstText1 = "Südfeld",
                                        .flurstText2 = "1",
                                        .flurstText3 = "7/2",
                                        .gesamtflaeche = 8.0L,
                                        .teilflaeche = 1.25L,
                                        .zusatztext = "Pacht",
                                        .typ = 9,
                                        .flaecheL = 0.75L},
                             flurBackground);
  const ConstFlurRec fr(f.data());
  EXPECT_EQ(fr.SchlagIndex(), -7);
  EXPECT_EQ(fr.Teil(), 300);
  EXPECT_EQ(fr.FlurstText1(), "Südfeld");
  EXPECT_EQ(fr.FlurstText2(), "1");
  EXPECT_EQ(fr.FlurstText3(), "7/2");
  EXPECT_EQ(fr.Gesamtflaeche(), 8.0L);
  EXPECT_EQ(fr.Teilflaeche(), 1.25L);
  EXPECT_EQ(fr.Zusatztext(), "Pacht");
  EXPECT_EQ(fr.Typ(), 9);
  EXPECT_EQ(fr.FlaecheL(), 0.75L);
}

// The whole stored field: length byte, then the 20 character bytes of Zusatztext; '#' stands
// for a background byte left as it was.
TEST(RecordMaker, ShortTextLeftoverAndBlanksFillTheCharacterBytes) {
  const struct {
    ShortTextValue value;
    // Counts the value alone, neither the leftover from followedBy nor the blanks: "Pacht "
    // followed by "A" stores length 6, although "A" and 13 blanks come after it.
    int length;
    // Text beyond 20 bytes is cut. Of 18 letters followed by 8 more, two of the leftover still fit
    // and the length stays 18.
    std::string characters;
  } cases[] = {
      {"abc", 3, "abc#################"},
      {ShortTextValue("").blankPadded(), 0, std::string(20, ' ')},
      {ShortTextValue("Pacht ").followedBy("A").blankPadded(), 6, "Pacht A             "},
      {ShortTextValue("bcde").followedBy("fghijklmnopqrstu"), 4, "bcdefghijklmnopqrstu"},
      {ShortTextValue("ab").followedBy("cd"), 2, "abcd################"},
      {ShortTextValue("abcdefghijklmnopqrstuvwxyz").blankPadded(), 20, "abcdefghijklmnopqrst"},
      {ShortTextValue("abcdefghijklmnopqr").followedBy("stuvwxyz"), 18, "abcdefghijklmnopqrst"},
  };
  const Bytes background = patternBytes(FlurLayout::Size, 8);
  for (const auto& c : cases) {
    const Bytes r = makeRecord(FlurFields{.zusatztext = c.value}, background);
    const std::uint8_t* field = r.data() + FlurLayout::Zusatztext;
    const std::uint8_t* underneath = background.data() + FlurLayout::Zusatztext;
    EXPECT_EQ(field[0], c.length) << c.characters;
    for (int k = 0; k < FlurLayout::ZusatztextChars; ++k) {
      // Both pointers start at the length byte, so character k lies at k + 1.
      const std::uint8_t expected =
          c.characters[k] == '#' ? underneath[k + 1] : static_cast<std::uint8_t>(c.characters[k]);
      EXPECT_EQ(field[k + 1], expected) << c.characters << " at " << k;
    }
    // Offset 21 is the first byte behind the length byte and the 20 characters; even the overlong
    // texts must not reach it.
    EXPECT_EQ(r[FlurLayout::Zusatztext + 21], background[FlurLayout::Zusatztext + 21]);
  }
}

TEST(RecordMaker, StartsFromZerosAndRefusesABackgroundOfAnotherSize) {
  EXPECT_EQ(makeRecord(SchlagFields{}), Bytes(SchlagLayout::Size, 0));
  // The expected record is built by hand: zeros throughout except the one byte of Typ.
  EXPECT_EQ(makeRecord(FlurFields{.typ = 3}), [] {
    Bytes b(FlurLayout::Size, 0);
    b[FlurLayout::Typ] = 3;
    return b;
  }());
  // Field offsets rely on a buffer of the layout's own size, so a Schlag-sized one is refused for
  // an Arbeit record even though no field is set.
  EXPECT_THROW(makeRecord(ArbeitFields{}, Bytes(SchlagLayout::Size, 0)), std::invalid_argument);
}

}  // namespace
