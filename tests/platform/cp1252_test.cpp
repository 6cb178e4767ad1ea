/*
 * Checks the conversion between Windows-1252 and UTF-8 in both directions. Going to UTF-8 and back
 * must keep every byte, so that text read from a file can be written again unchanged. The other
 * way loses what Windows-1252 cannot hold, and a question mark takes its place.
 */
#include "cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {
TEST(Cp1252, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  // Added one char at a time, so the zero byte is part of the string too.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = cp1252ToUtf8(all);
  EXPECT_EQ(utf8ToCp1252(utf8), all);
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    const std::string u = cp1252ToUtf8(one);
    EXPECT_EQ(utf8ToCp1252(u), one) << b;
    // The question mark is also the sign for a failed conversion, so it is the only byte that may
    // give one.
    if (b != '?') {
      EXPECT_NE(u, "?") << b;
    }
  }
}

TEST(Cp1252, KnownCharacters) {
  struct Case {
    std::string cp1252, utf8;
  };
  // 0x81, 0x8D, 0x8F, 0x90 and 0x9D go to the control characters of the same number. "Gr\xFC\xDF"
  // is split before the e, which would otherwise count as a further hex digit.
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

TEST(Cp1252, WhatCannotBeHeldBecomesAQuestionMark) {
  struct Case {
    std::string utf8, cp1252;
  };
  // A valid character without a counterpart gives one question mark, a malformed sequence one for
  // each byte: E0 80 A4 gives three. After a broken lead, reading goes on with the next byte, so
  // the bracket in "\xC3(" is kept.
  const Case cases[] = {
      {"中", "?"},            // no Windows-1252 character
      {"\U0001F600x", "?x"},  // outside the basic plane
      {"\u0080", "?"},        // C1 control that Windows-1252 uses for €
      {"a\xFF"
       "b",
       "a?b"},                       // no UTF-8 byte
      {"\x80", "?"},                 // continuation without a lead
      {"\xC3", "?"},                 // cut off at the end
      {"\xC3(", "?("},               // lead without continuation
      {"\xE2\x82", "??"},            // cut off €
      {"\xC1\xA4", "??"},            // overlong "d"
      {"\xC0\x80", "??"},            // overlong NUL
      {"\xE0\x80\xA4", "???"},       // overlong "$"
      {"\xED\xA0\x80", "???"},       // surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252) << c.cp1252;
}
}  // namespace
