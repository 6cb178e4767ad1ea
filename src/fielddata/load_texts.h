#pragma once

// What the front ends tell of a data folder that gave no year to work with. Each text is made
// here only; the merge and the command line pass the facts up and tell them with these.
#include <cstddef>
#include <cstdint>
#include <string>

#include "harvest_year.h"
#include "text.h"

// A folder named to be read that is not there; role: what it is to the run ("Quelle 1"), or
// nothing.
Text folderMissingText(const std::string& folder, const Text& role = {});
// A file that is there but could not be read.
Text unreadableText(const std::string& path, const Text& reason);
// A folder without a field file of the year; where: the folder as the user knows it.
Text noYearDataText(const Text& where, HarvestYear year);
// Why a folder is not read while another run's save into it is unfinished.
Text interruptedSaveText();
// A file whose last bytes are not a whole record; told alike for every kind of file.
Text cutOffText(const std::string& path, std::uint64_t bytes, std::size_t recordSize);
// A source file that changed between the load that checked it and the save that takes its
// records on.
Text sourceChangedText(const std::string& path);
