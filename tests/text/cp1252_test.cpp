#include "cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(Cp1252, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = cp1252ToUtf8(all);
  EXPECT_EQ(utf8ToCp1252(utf8), all);
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string u = cp1252ToUtf8(one);
    EXPECT_EQ(utf8ToCp1252(u), one) << b;
    if (b != '?') {
      EXPECT_NE(u, "?") << b;
    }
  }
}

TEST(Cp1252, KnownCharacters) {
  struct Case {
    std::string cp1252, utf8;
  };
  const Case cases[] = {{"\xE4", "ä"},
                        {"\x80", "€"},
                        {"\xDF", "ß"},
                        {"\x85", "…"},
                        {"\x9F", "Ÿ"},
                        {"\xFF", "ÿ"},
                        {"\xA0", "\u00A0"},
                        {"A", "A"},
                        {"\x81", "\u0081"},
                        {"\x8D", "\u008D"},
                        {"\x8F", "\u008F"},
                        {"\x90", "\u0090"},
                        {"\x9D", "\u009D"},
                        {"Gr\xFC\xDF"
                         "e",
                         "Grüße"}};
  for (const Case& c : cases) {
    EXPECT_EQ(cp1252ToUtf8(c.cp1252), c.utf8) << c.utf8;
    EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
  }
}

// The screen still gets the characters as given, one for each byte of the Windows-1252 text.
TEST(Cp1252, WhatCannotBeHeldBecomesAQuestionMarkAndStaysExactForTheScreen) {
  struct Case {
    std::string utf8, cp1252, shown;
  };
  const std::string r = "\uFFFD";  // a malformed byte, shown
  const Case cases[] = {
      {"中", "?", "中"},                          // no Windows-1252 character
      {"\U0001F600x", "?x", "\U0001F600x"},       // outside the basic plane
      {"\u0080", "?", "\u0080"},                  // C1 control that Windows-1252 uses for €
      {"Neu_\u03A9 ä", "Neu_? \xE4", "Neu_Ω ä"},  // lost and kept in one text
      {"a\xFF"
       "b",
       "a?b", "a" + r + "b"},                       // no UTF-8 byte
      {"\x80", "?", r},                             // continuation without a lead
      {"\xC3", "?", r},                             // cut off at the end
      {"\xC3(", "?(", r + "("},                     // lead without continuation
      {"\xE2\x82", "??", r + r},                    // cut off €
      {"\xC1\xA4", "??", r + r},                    // overlong "d"
      {"\xC0\x80", "??", r + r},                    // overlong NUL
      {"\xE0\x80\xA4", "???", r + r + r},           // overlong "$"
      {"\xED\xA0\x80", "???", r + r + r},           // surrogate
      {"\xF4\x90\x80\x80", "????", r + r + r + r},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << c.shown;
    const Cp1252Spelling spelled = spellInCp1252(c.utf8);
    EXPECT_EQ(spelled.bytes, c.cp1252) << c.shown;
    EXPECT_EQ(spelled.exact, c.shown) << c.shown;
  }
  // Text Windows-1252 spells whole, a "?" of its own included, needs nothing beside it.
  EXPECT_EQ(spellInCp1252("Grüße? €").exact, "");
}
}  // namespace
