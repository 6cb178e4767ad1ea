#include "cli_commands.h"

#include <ostream>

#include "cli_run.h"
#include "cli_texts.h"
#include "file_services.h"
#include "records.h"

int yearsCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream&) {
  const std::string& folder = a.folders[0];
  if (!folderExists(folder)) {
    run.ui().messageBox(BoxKind::Error, folderMissingText(folder), BoxButtons::Ok, 0);
    return kExitNotDone;
  }
  for (const int year : yearsWithFieldFile(folder)) out << year << '\n';
  return kExitOk;
}
