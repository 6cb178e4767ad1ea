#pragma once

#include <iosfwd>

#include "cli_arguments.h"
#include "program_run.h"

// verlauf FOLDER: the folder's history, newest first.
int historyCommand(ProgramRun& run, const CliArguments& a, std::ostream& out);
// restore FOLDER [N]: the folder back to the state before its N-th newest save.
int restoreCommand(ProgramRun& run, const CliArguments& a, std::ostream& out);
