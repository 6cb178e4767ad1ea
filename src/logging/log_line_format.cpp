#include "log_line_format.h"

#include <cstdio>

std::tm localLogClock() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

LogLineFormat::LogLineFormat(RegionalSettings regional, LogClock clock)
    : regional_(std::move(regional)), clock_(std::move(clock)) {}

std::string LogLineFormat::header() {
  return "Glebaro Version : " + GetVersionString() + "\r\n";
}

std::string LogLineFormat::line(const Text& text) const {
  const std::tm date = clock_();
  const std::tm time = clock_();
  return regional_.formatDate(date) + "  " + regional_.formatTime(time) + "   " + text.cp1252() +
         "\r\n";
}

std::string formatVersion(const ProductVersion& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%2d.%d.%d.%d", v.major, v.minor, v.release, v.build);
  return buf;
}

std::string GetVersionString() {
  const auto v = productVersion();
  return v ? formatVersion(*v) : std::string();
}
