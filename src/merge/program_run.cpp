#include "program_run.h"

namespace {
ULogging startLogging(const std::string& programPath, const RegionalSettings& regional,
                      ULogging::Clock clock) {
  ULogging log({programPath}, regional, std::move(clock));
  log.LoadLogSettings();
  return log;
}
}  // namespace

ProgramRun::ProgramRun(const std::string& programPath, Interaction& ui, RegionalSettings regional,
                       ULogging::Clock clock)
    : programPath_(programPath),
      ui_(ui),
      regional_(std::move(regional)),
      log_(startLogging(programPath, regional_, std::move(clock))) {}
