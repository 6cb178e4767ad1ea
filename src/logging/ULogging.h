#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "log_line_format.h"
#include "log_settings.h"
#include "program_places.h"
#include "regional.h"
#include "rotating_file_sink.h"
#include "text.h"

// The program's log: a level filter in front of a rotating file sink. Each entry point puts its
// level's 7-character tag before the caller's text and passes it on when the level's bit is set
// in LogLevel (errors always); the sink writes it with date and time into the program's log
// folder. Settings come from section "Logging" of the program's INI file. Logging never reports
// a failure: a line that cannot be written is lost in silence.
class ULogging {
 public:
  using Clock = LogClock;

  // Settings are the defaults until LoadLogSettings runs.
  ULogging(ProgramPlaces places, RegionalSettings regional, Clock clock = localClock);

  // Reads Level, Filesize and Count from the INI file and writes them back as kept.
  void LoadLogSettings();

  void LogIO(const Text& text) { levelLine(1, "IO     ", text); }
  void LogCall(const Text& text) { levelLine(2, "CALL   ", text); }
  void LogAblauf(const Text& text) { levelLine(4, "ABLAUF ", text); }
  void LogDetail(const Text& text) { levelLine(8, "DETAIL ", text); }
  void LogError(const Text& text) { WriteLog("ERROR  " + text, ".log", false); }
  // Lets a caller skip building DETAIL texts nobody reads.
  bool detailEnabled() const { return (LogLevel & 8) != 0; }

  // Appends one line to the log file with the given extension, rotating it first when it has
  // grown beyond LogFileSize (or when force is set). Never fails towards the caller.
  void WriteLog(const Text& text, const std::string& extension, bool force) {
    sink_.write(text, extension, {LogFileSize, LogFileCount}, force);
  }

  std::uint16_t LogLevel = LogSettings{}.level;
  std::int32_t LogFileSize = LogSettings{}.fileSize;
  std::uint16_t LogFileCount = LogSettings{}.fileCount;

  std::string iniPath() const { return iniPath_; }
  std::string logFolder() const { return sink_.paths().folder(); }
  std::string logFile(const std::string& extension) const {
    return sink_.paths().current(extension);
  }
  std::string generation(int i, const std::string& extension) const {
    return sink_.paths().generation(i, extension);
  }

  // The user's regional settings, held here for the whole program run.
  const RegionalSettings& regional() const { return sink_.format().regional(); }

  static std::tm localClock() { return localLogClock(); }

 private:
  void levelLine(std::uint16_t bit, std::string_view tag, const Text& text) {
    if (LogLevel & bit) WriteLog(Text::fromCp1252(std::string(tag)) + text, ".log", false);
  }

  std::string iniPath_;
  bool iniBesideProgram_;
  RotatingFileSink sink_;
};
