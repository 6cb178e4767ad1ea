#include "ULogging.h"

ULogging::ULogging(ProgramPlaces places, RegionalSettings regional, Clock clock)
    : iniPath_(places.iniFile),
      iniBesideProgram_(places.besideProgram),
      sink_(LogPaths(places), LogLineFormat(std::move(regional), std::move(clock))) {}

void ULogging::LoadLogSettings() {
  // The program's own folder is always there; the user's settings folder may not be yet.
  const LogSettings kept = loadLogSettings(iniPath_, !iniBesideProgram_);
  LogLevel = kept.level;
  LogFileSize = kept.fileSize;
  LogFileCount = kept.fileCount;
}
