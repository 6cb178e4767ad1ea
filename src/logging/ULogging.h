#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "program_info.h"
#include "program_places.h"
#include "regional.h"

// The rotating log in the program's log folder. Settings come from section "Logging" of the
// program's INI file; every line opens, appends to and closes the current log file, and a line
// that cannot be written is lost in silence.
class ULogging {
 public:
  using Clock = std::function<std::tm()>;

  // Settings are the defaults until LoadLogSettings runs.
  ULogging(ProgramPlaces places, RegionalSettings regional, Clock clock = localClock);

  // Reads Level, Filesize and Count from the INI file and writes them back as kept.
  void LoadLogSettings();

  void LogIO(const std::string& text) { levelLine(1, "IO     ", text); }
  void LogCall(const std::string& text) { levelLine(2, "CALL   ", text); }
  void LogAblauf(const std::string& text) { levelLine(4, "ABLAUF ", text); }
  void LogDetail(const std::string& text) { levelLine(8, "DETAIL ", text); }
  void LogError(const std::string& text) { WriteLog("ERROR  " + text, ".log", false); }
  bool detailEnabled() const { return (LogLevel & 8) != 0; }

  // Appends one line to the log file with the given extension, rotating it first when it has
  // grown beyond LogFileSize (or when force is set). Never fails towards the caller.
  void WriteLog(const std::string& text, const std::string& extension, bool force);

  std::uint16_t LogLevel = 3;
  std::int32_t LogFileSize = 50000;
  std::uint16_t LogFileCount = 4;

  std::string iniPath() const;
  std::string logFolder() const;
  std::string logFile(const std::string& extension) const;
  std::string generation(int i, const std::string& extension) const;

  static std::tm localClock();

 private:
  void levelLine(std::uint16_t bit, const char* tag, const std::string& text) {
    if (LogLevel & bit) WriteLog(tag + text, ".log", false);
  }
  void rotate(const std::string& extension, bool force);
  void appendLine(const std::string& text, const std::string& extension, bool force);

  ProgramPlaces places_;
  RegionalSettings regional_;
  Clock clock_;
};

// The product version of the running program as "%2d.%d.%d.%d", or "" when unknown.
std::string GetVersionString();
// A product version as "%2d.%d.%d.%d".
std::string formatVersion(const ProductVersion& v);
