/*
 * Sets up the folder and log of a store test and reads the log back in a form that assertions can
 * compare.
 */
#include "store_fixture.h"

#include <filesystem>

#include "calendar.h"
#include "file_services.h"
#include "log_file.h"

namespace {
std::tm fixedTime() {
  return at(2026, 12, 16, 9, 5, 7);
}

RegionalSettings germanFormats() {
  RegionalSettings r;
  r.shortDateFormat = "%d.%m.%Y";
  r.longTimeFormat = "%H:%M:%S";
  r.decimalSeparator = ',';
  return r;
}
}  // namespace

// Members are initialised in the order of their declaration, so tmp exists before data and log
// build paths from it.
StoreFixture::StoreFixture()
    : data(tmp / "data"), log(placesBesideProgram(tmp / "prog"), germanFormats(), fixedTime) {
  createFolder(data);
  log.LogLevel = 15;
}

std::vector<std::string> StoreFixture::logLines() const {
  const std::string path = log.logFile(".log");
  // No file means nothing was logged, as after clearLog.
  if (!fileExists(path)) return {};
  std::vector<std::string> lines = logLinesOf(readText(path));
  lines.erase(lines.begin());  // the header
  // "16.12.2026  09:05:07   " is 23 characters.
  for (std::string& line : lines) line.erase(0, 23);
  return lines;
}

void StoreFixture::clearLog() const {
  std::error_code ec;
  std::filesystem::remove(log.logFile(".log"), ec);
}
