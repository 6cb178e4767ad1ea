#include <ostream>

#include "TOSchlaege.h"
#include "check_endings.h"
#include "cli_commands.h"
#include "cli_run.h"
#include "load_texts.h"
#include "terminal_interaction.h"
#include "text_error.h"

int checkCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream&) {
  const std::string& folder = a.folders[0];
  TOSchlaege store(run.storeContext(), DataFolder(folder));
  store.streamRecordFiles();
  const HarvestYear year = *a.year;
  bool read = false;
  try {
    read = store.LoadYear(year) == 0;
  } catch (const std::exception& e) {
    out << terminalText(checkFailedLine(exceptionText(e))) << '\n';
    throw;
  }
  const LoadOutcome& load = store.lastLoad();
  for (const CutOffTail& c : load.cutOff)
    out << terminalText(cutOffText(c.path, c.bytes, c.recordSize)) << '\n';
  // Boxes tell why nothing was read; those of a failed save the store has shown. The store tells
  // a missing field file only in the log.
  if (const std::optional<Text> refusal = load.refusal(folder))
    run.ui().messageBox(BoxKind::Error, *refusal, BoxButtons::Ok, 0);
  else if (!read)
    run.ui().messageBox(BoxKind::Information, noYearDataText(pathText(folder), year),
                        BoxButtons::Ok, 0);
  const CheckEnding end = checkEnding(load, read, folder, year);
  for (const Text& line : end.lines) out << terminalText(line) << '\n';
  return end.status;
}
