#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "conventions.h"
#include "program_info.h"
#include "regional.h"
#include "text.h"

// Where a line's date and time come from; tests stop it.
using LogClock = std::function<std::tm()>;
// The local time now.
std::tm localLogClock();

// How a log file's lines look: the first line of a file the version header, every other one
// time-stamped in the user's regional formats. On Windows the file is Windows-1252 with CR LF,
// as the suite's files are; elsewhere it is UTF-8 with LF, so that the system's tools show it.
class LogLineFormat {
 public:
  LogLineFormat(RegionalSettings regional, LogClock clock);

  // "Glebaro Version : " and the version text.
  static std::string header();
  // Date, two blanks, time, three blanks, then text in the file's encoding. Date and time are two
  // readings of the clock, so a line written at midnight may carry the old day with the new time.
  std::string line(const Text& text) const;

  const RegionalSettings& regional() const { return regional_; }

 private:
  RegionalSettings regional_;
  LogClock clock_;
};

// A line's end in the log file.
inline constexpr const char* kLogLineEnd = kTextLineEnd;

// The product version of the running program as "%2d.%d.%d.%d", or "" when unknown.
std::string GetVersionString();
// A product version as "%*d.%d.%d.%d", the major number in majorWidth places at least (the log's
// header: two).
std::string formatVersion(const ProductVersion& v, int majorWidth = 2);
