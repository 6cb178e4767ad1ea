#include "program_run.h"

namespace {
ULogging startLogging(const ProgramPlaces& places, const RegionalSettings& regional,
                      ULogging::Clock clock) {
  ULogging log(places, regional, std::move(clock));
  log.LoadLogSettings();
  return log;
}
}  // namespace

ProgramRun::ProgramRun(ProgramPlaces places, Interaction& ui, RegionalSettings regional,
                       ULogging::Clock clock)
    : places_(std::move(places)),
      ui_(ui),
      regional_(std::move(regional)),
      log_(startLogging(places_, regional_, std::move(clock))) {}

ProgramRun::ProgramRun(const std::string& programPath, Interaction& ui, RegionalSettings regional,
                       ULogging::Clock clock)
    : ProgramRun(placesBesideProgram(programPath), ui, std::move(regional), std::move(clock)) {}
