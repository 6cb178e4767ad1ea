#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "ULogging.h"
#include "calendar.h"
#include "log_file.h"
#include "regional.h"
#include "temp_folder.h"

// Every line of these tests is written at this moment in German regional formats, so that each
// log file has a known content.
inline std::tm stoppedClock() {
  return at(2024, 3, 7, 9, 5, 3);
}
inline RegionalSettings germanRegional() {
  return {"%d.%m.%Y", "%H:%M:%S", ','};
}
inline std::string logHeader() {
  return "Glebaro Version : " + GetVersionString() + kLogEol;
}
inline std::string logLine(const std::string& text) {
  return "07.03.2024  09:05:03   " + text + kLogEol;
}
// A log file's expected content: the header and one line per text.
inline std::string logged(const std::vector<std::string>& texts) {
  std::string out = logHeader();
  for (const auto& t : texts) out += logLine(t);
  return out;
}

// The log of a program "prog" in a fresh folder.
class LogFixture : public ::testing::Test {
 protected:
  static std::string header() { return logHeader(); }
  static std::string line(const std::string& text) { return logLine(text); }
  static std::string file(const std::vector<std::string>& texts) { return logged(texts); }

  std::string current() const { return tmp / "Log/prog.log"; }
  std::string generation(int i) const { return tmp / ("Log/prog_" + std::to_string(i) + ".log"); }
  std::vector<std::string> logFiles() const { return listFolder(tmp / "Log"); }

  TempFolder tmp;
  RegionalSettings regional = germanRegional();
  ULogging log{placesBesideProgram(tmp / "prog"), regional, stoppedClock};
};
