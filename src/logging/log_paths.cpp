#include "log_paths.h"

#include "file_services.h"
#include "program_info.h"

LogPaths::LogPaths(const ProgramPlaces& places)
    : folder_(places.logFolder), programName_(fileNameOf(places.programPath)) {}

std::string LogPaths::current(const std::string& extension) const {
  return folder_ + replaceExtension(programName_, extension);
}

std::string LogPaths::generation(int i, const std::string& extension) const {
  return folder_ + replaceExtension(programName_, "_" + std::to_string(i) + extension);
}
