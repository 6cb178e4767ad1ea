#include "cli_commands.h"

#include "TOSchlaege.h"
#include "cli_run.h"
#include "load_texts.h"

int checkCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream&) {
  TOSchlaege store(run.storeContext(), DataFolder(a.folders[0]));
  const HarvestYear year = *a.year;
  const bool read = store.LoadYear(year) == 0;
  const LoadOutcome& load = store.lastLoad();
  for (const CutOffTail& c : load.cutOff)
    out << toUtf8(cutOffText(c.path, c.bytes, c.recordSize)) << '\n';
  if (const std::optional<Text> refusal = load.refusal(a.folders[0])) {
    run.ui().messageBox(BoxKind::Error, *refusal, BoxButtons::Ok, 0);
    return kExitNotDone;
  }
  // Corrections the user wanted saved that could not be: told by the store's box. A folder
  // another run holds was not written at all, as a merge into it.
  if (read) {
    if (!load.correctionsSaved) return kExitOk;
    switch (load.correctionsSaved->end) {
      case SaveOutcome::End::Written:
        return kExitOk;
      case SaveOutcome::End::Locked:
        return kExitNotDone;
      case SaveOutcome::End::Failed:
        break;
    }
    return kExitWriteFailure;
  }
  // The store tells a missing field file only in the log.
  run.ui().messageBox(BoxKind::Information, noYearDataText(pathText(a.folders[0]), year),
                      BoxButtons::Ok, 0);
  return kExitNotDone;
}
