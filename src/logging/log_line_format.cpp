#include "log_line_format.h"

#include <cstdio>

std::tm localLogClock() {
  return localTimeOf(std::time(nullptr));
}

LogLineFormat::LogLineFormat(RegionalSettings regional, LogClock clock)
    : regional_(std::move(regional)), clock_(std::move(clock)) {}

namespace {
// The line as its Windows-1252 text says it, on either system: a log of Linux and one of Windows
// hold the same characters, a path's "?" included.
std::string inFileEncoding(const Text& text) {
  return kTextFilesInCp1252 ? text.cp1252() : cp1252ToUtf8(text.cp1252());
}
}  // namespace

std::string LogLineFormat::header() {
  return "Glebaro Version : " + GetVersionString() + kLogLineEnd;
}

std::string LogLineFormat::line(const Text& text) const {
  const std::tm date = clock_();
  const std::tm time = clock_();
  return regional_.formatDate(date) + "  " + regional_.formatTime(time) + "   " +
         inFileEncoding(text) + kLogLineEnd;
}

std::string formatVersion(const ProductVersion& v, int majorWidth) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*d.%d.%d.%d", majorWidth, v.major, v.minor, v.release, v.build);
  return buf;
}

std::string GetVersionString() {
  const auto v = productVersion();
  return v ? formatVersion(*v) : std::string();
}
