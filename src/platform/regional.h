#pragma once

#include <ctime>
#include <string>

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

// printf's "%W.Df" for an extended value, with the given decimal separator.
std::string formatFixed(long double value, int width, int decimals, char separator);
