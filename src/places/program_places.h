#pragma once

#include <functional>
#include <string>

// Where a program keeps what it writes for itself (its INI file and its log) and where the
// window offers the data folders Quelle1, Quelle2 and Ziel. Decided once at start-up and handed
// to everything that needs it.
struct ProgramPlaces {
  std::string programPath;  // the program's own file; INI and log files take its name
  std::string iniFile;
  std::string logFolder;   // ends with the separator
  std::string dataFolder;  // without trailing separator
  bool besideProgram = true;
};

// Everything in the program's own folder: a program started from a folder of its own (a build
// folder, a copied folder, a USB stick).
ProgramPlaces placesBesideProgram(const std::string& programPath);

// What the rule asks of the system, so that tests can answer instead.
struct PlaceSources {
  // The value of an environment variable; "" when it is not set.
  std::function<std::string(const std::string& name)> environment;
  // Whether the user may make files in the folder.
  std::function<bool(const std::string& folder)> writable;
  // The content of a small text file; "" when it cannot be read.
  std::function<std::string(const std::string& path)> readText;
};

// A program in a folder the user may write into keeps everything beside itself. Any other (an
// installed program) follows the XDG base directories: the INI file in
// $XDG_CONFIG_HOME/schlagmerge, the log in $XDG_STATE_HOME/schlagmerge/Log, the data folders in
// Schlagdaten of the user's documents folder. A system program folder (/usr/...) is never the
// program's own, not even for root.
ProgramPlaces programPlaces(const std::string& programPath, const PlaceSources& sources);

// The sources of the running process: its environment (HOME from the user database when unset),
// the kernel's answer for the folder, the file system.
PlaceSources systemPlaceSources();

// The content of a small text file, read as every input is (only a regular file, without
// waiting on it); "" when it cannot be read.
std::string readTextOrNothing(const std::string& path);

// The places of the running program.
ProgramPlaces runningProgramPlaces();

