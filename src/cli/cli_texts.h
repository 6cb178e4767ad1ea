#pragma once

#include <string>

#include "program_places.h"

// The command line's own texts (UTF-8).
extern const char* const kUsage;
extern const char* const kHelp;
// The end of the help: where this program keeps its INI file and its log.
std::string placesHelp(const ProgramPlaces& places);
