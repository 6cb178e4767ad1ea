#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "ULogging.h"
#include "calendar.h"
#include "regional.h"
#include "temp_folder.h"

// A program "prog" in a fresh folder, a clock that stands still and German regional formats, so
// that every line has a known shape.
class LogFixture : public ::testing::Test {
 protected:
  static std::tm stoppedClock() { return at(2024, 3, 7, 9, 5, 3); }

  static std::string header() { return "Glebaro Version : " + GetVersionString() + "\r\n"; }
  static std::string line(const std::string& text) {
    return "07.03.2024  09:05:03   " + text + "\r\n";
  }
  // A log file's expected content: the header and one line per text.
  static std::string file(const std::vector<std::string>& texts) {
    std::string out = header();
    for (const auto& t : texts) out += line(t);
    return out;
  }

  std::string current() const { return tmp / "Log/prog.log"; }
  std::string generation(int i) const { return tmp / ("Log/prog_" + std::to_string(i) + ".log"); }
  std::vector<std::string> logFiles() const { return listFolder(tmp / "Log"); }

  TempFolder tmp;
  RegionalSettings regional{"%d.%m.%Y", "%H:%M:%S", ','};
  ULogging log{placesBesideProgram(tmp / "prog"), regional, stoppedClock};
};
