#pragma once

#include <string>

#include "program_places.h"

// The command line's own texts (UTF-8): the usage lines and the help, from every command's own.
std::string usageText();
std::string helpText();
// The end of the help: where this program keeps its INI file and its log.
std::string placesHelp(const ProgramPlaces& places);
