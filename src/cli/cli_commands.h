#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli_arguments.h"
#include "program_run.h"

// One command of the command line, everything about it in one place: its name, what it takes,
// its lines in the usage and the help, and what runs it.
struct CliCommandSpec {
  CliCommand command;
  const char* name;
  std::size_t folders;   // folder arguments, exactly
  bool takesYear;        // --year
  bool needsYear;        // --year must be given
  bool takesAnswers;     // --yes, --no
  bool takesPreview;     // --dry-run
  bool takesGeneration;  // a number of the history after the folder
  bool closesOutput;     // its last line on stdout says how it ended
  const char* usage;     // what follows the name in the usage lines
  const char* help;      // its block under "Befehle:", each line with its indent and newline
  // Runs it: the protocol or listing on out, what else it tells on err; the exit status.
  int (*run)(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream& err);
};

// Every command, in the order usage and help list them.
const std::vector<CliCommandSpec>& cliCommands();
// The command of that name, or null.
const CliCommandSpec* cliCommandNamed(const std::string& name);
const CliCommandSpec& cliCommand(CliCommand command);

// The commands' run functions, one file each.
int mergeCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream& err);
int checkCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream& err);
int yearsCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream& err);
int historyCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream& err);
int restoreCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream& err);

// For the commands that look into one folder: whether it is there; a box says so where not.
bool folderThere(ProgramRun& run, const std::string& folder);
