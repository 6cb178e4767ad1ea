#pragma once

#include <ctime>
#include <string>
#include <string_view>

// The user's regional formats, taken from the C library locale of the environment (LANG,
// LC_TIME, LC_NUMERIC). The program's own global locale stays "C".
struct RegionalSettings {
  std::string shortDateFormat = "%m/%d/%y";  // strftime format
  std::string longTimeFormat = "%H:%M:%S";   // strftime format
  char decimalSeparator = '.';

  static RegionalSettings fromEnvironment();

  std::string formatDate(const std::tm& t) const;
  std::string formatTime(const std::tm& t) const;
};

// The strftime format for a date or time picture as Windows' regional settings write it
// ("dd.MM.yyyy", "HH:mm:ss", "h:mm:ss tt", text in single quotes). Single letters (no leading
// zero) become the "%#" forms of Windows' C library.
std::string strftimeFromWindowsPicture(std::string_view picture);

// printf's "%W.Df" for an extended value, with the given decimal separator.
std::string formatFixed(long double value, int width, int decimals, char separator);
