/*
 * Prints the years a folder has a field file for, one a line with no heading, so scripts can read
 * them; finding none still counts as success.
 */
#include "cli_commands.h"

#include <ostream>

#include "cli_run.h"
#include "records.h"

int yearsCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream&) {
  const std::string& folder = a.folders[0];
  if (!folderThere(run, folder)) return kExitNotDone;
  for (const HarvestYear year : yearsWithFieldFile(folder)) out << year << '\n';
  return kExitOk;
}
