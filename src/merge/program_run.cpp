/*
 * Sets up the members of one program run, so that the log already has its settings loaded when
 * other members take references to it.
 */
#include "program_run.h"

namespace {
ULogging startLogging(const ProgramPlaces& places, RegionalSettings regional,
                      ULogging::Clock clock) {
  ULogging log(places, std::move(regional), std::move(clock));
  log.LoadLogSettings();
  return log;
}
}  // namespace

// startLogging reads places_ and not the moved-from parameter, so places_ has to stay declared
// before log_.
ProgramRun::ProgramRun(ProgramPlaces places, Interaction& ui, RegionalSettings regional,
                       ULogging::Clock clock)
    : places_(std::move(places)),
      ui_(ui),
      log_(startLogging(places_, std::move(regional), std::move(clock))) {}

ProgramRun::ProgramRun(const std::string& programPath, Interaction& ui, RegionalSettings regional,
                       ULogging::Clock clock)
    : ProgramRun(placesBesideProgram(programPath), ui, std::move(regional), std::move(clock)) {}
