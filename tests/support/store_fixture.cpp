#include "store_fixture.h"

#include <filesystem>

#include "calendar.h"
#include "cp1252.h"
#include "file_services.h"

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

StoreFixture::StoreFixture()
    : data(tmp / "data"), log(placesBesideProgram(tmp / "prog"), germanFormats(), fixedTime) {
  createFolder(data);
  log.LogLevel = 15;
}

std::vector<std::string> StoreFixture::logLines() const {
  std::vector<std::string> lines;
  const std::string path = log.logFile(".log");
  if (!fileExists(path)) return lines;
  const std::string text = readText(path);
  std::size_t pos = 0;
  bool header = true;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    const std::string line = text.substr(pos, end - pos);
    pos = end == std::string::npos ? text.size() : end + 2;
    if (header) {
      header = false;
      continue;
    }
    // "16.12.2026  09:05:07   " is 23 characters.
    lines.push_back(cp1252ToUtf8(line.substr(23)));
  }
  return lines;
}

void StoreFixture::clearLog() const {
  std::error_code ec;
  std::filesystem::remove(log.logFile(".log"), ec);
}
