/*
 * Checks how dates, times and decimal numbers are written under regional settings.
 * RegionalSettings carries two strftime formats and a decimal separator, which the tests set by
 * hand, leave at their defaults or read from the environment. Windows pictures are turned into the
 * same kind of format, so one way of formatting serves both systems.
 */
#include "regional.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>

#include "system_traits.h"

#include "calendar.h"

namespace {

TEST(Regional, DateAndTimeFollowTheirFormats) {
  const std::tm t = at(2024, 3, 7, 9, 5, 3);
  RegionalSettings german{"%d.%m.%Y", "%H:%M:%S", ','};
  EXPECT_EQ(german.formatDate(t), "07.03.2024");
  EXPECT_EQ(german.formatTime(t), "09:05:03");
  const RegionalSettings plain;
  EXPECT_EQ(plain.formatDate(t), "03/07/24");
  EXPECT_EQ(plain.formatTime(t), "09:05:03");
}

TEST(Regional, CLocaleGivesThePlainFormats) {
  SKIP_ON_WINDOWS("regional settings come from the user's profile, not from LC_ALL");
#ifndef _WIN32
  const char* old = ::getenv("LC_ALL");
  // Copied at once, because setenv may make the pointer from getenv invalid.
  const std::string saved = old ? old : "";
  ::setenv("LC_ALL", "C", 1);
  const RegionalSettings r = RegionalSettings::fromEnvironment();
  // Restored before the checks, and unset again if it was unset, so that later tests in this
  // process find the environment unchanged.
  if (old)
    ::setenv("LC_ALL", saved.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
  EXPECT_EQ(r.shortDateFormat, "%m/%d/%y");
  EXPECT_EQ(r.longTimeFormat, "%H:%M:%S");
  EXPECT_EQ(r.decimalSeparator, '.');
#endif
}

// Windows' regional settings write their formats as pictures; the log writes dates with strftime.
TEST(Regional, WindowsPicturesBecomeStrftimeFormats) {
  // Single letters take the # flag of the Windows strftime, which drops the leading zero: d
  // becomes %#d, dd becomes %d. A lone % is doubled, or strftime would take it for a directive.
  const std::pair<const char*, const char*> cases[] = {
      {"dd.MM.yyyy", "%d.%m.%Y"},
      {"d.M.yy", "%#d.%#m.%y"},
      {"M/d/yyyy", "%#m/%#d/%Y"},
      {"dddd, d. MMMM yyyy", "%A, %#d. %B %Y"},
      {"ddd dd MMM", "%a %d %b"},
      {"HH:mm:ss", "%H:%M:%S"},
      {"h:mm:ss tt", "%#I:%M:%S %p"},
      {"H.m.s", "%#H.%#M.%#S"},
      {"yyyy-MM-dd 'um' HH 'Uhr'", "%Y-%m-%d um %H Uhr"},
      {"dd'.'MM''yy", "%d.%m'%y"},
      {"100% yyyy", "100%% %Y"},
      {"'unclosed", "unclosed"},
  };
  for (const auto& [picture, format] : cases)
    EXPECT_EQ(strftimeFromWindowsPicture(picture), format) << picture;
}

TEST(Regional, FormatFixedUsesTheDecimalSeparator) {
  struct Case {
    long double value;
    int width, decimals;
    char separator;
    std::string expected;
  };
  // The width counts sign and separator: -2,500 has six characters, so width 8 puts two blanks
  // before it.
  const Case cases[] = {
      {3.14159L, 0, 2, ',', "3,14"},  {-2.5L, 8, 3, ',', "  -2,500"}, {2.4L, 0, 0, ',', "2"},
      {1234.5L, 0, 1, '.', "1234.5"}, {0.126L, 6, 2, ',', "  0,13"},  {7.0L, 1, 0, ',', "7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatFixed(c.value, c.width, c.decimals, c.separator), c.expected) << c.expected;
}
}  // namespace
