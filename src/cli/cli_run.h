#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "program_places.h"

// Exit statuses of the command-line program.
enum CliExit : int {
  kExitOk = 0,            // done; for merge: the target was written without a failure
  kExitNotDone = 1,       // the run ended without writing, or the data could not be read
  kExitUsage = 2,         // the command line was not understood; nothing was read or written
  kExitWriteFailure = 3,  // some target file could not be written
  // Stopped on request before anything was saved: 128 and the signal's number, 129 (SIGHUP, the
  // console closed), 130 (SIGINT, Ctrl+C), 143 (SIGTERM); see Stopped::exitStatus().
};

// One run of the command-line program: args without the program name; places say where its INI
// file and log folder are.
int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, const ProgramPlaces& places);
