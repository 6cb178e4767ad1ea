#include "cli_commands.h"

#include "TOSchlaege.h"
#include "cli_run.h"
#include "folder_lock.h"
#include "merge_run.h"

int checkCommand(ProgramRun& run, const CliArguments& a, std::ostream&, std::ostream&) {
  TOSchlaege store(run.storeContext(), DataFolder(a.folders[0]));
  const auto year = static_cast<std::uint16_t>(*a.year);
  const bool read = store.LoadYear(year) == 0;
  const LoadOutcome& load = store.lastLoad();
  if (load.lockedOut) {
    run.ui().messageBox(BoxKind::Error, folderLockedText(a.folders[0]), BoxButtons::Ok, 0);
    return kExitNotDone;
  }
  if (!load.unreadFiles.empty()) {
    run.ui().messageBox(
        BoxKind::Error,
        unreadableText(load.unreadFiles.front().path, load.unreadFiles.front().reason),
        BoxButtons::Ok, 0);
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
  run.ui().messageBox(BoxKind::Information,
                      "In " + pathText(a.folders[0]) + " sind keine Daten zum Jahr " +
                          numberText(year) + " vorhanden.",
                      BoxButtons::Ok, 0);
  return kExitNotDone;
}
