/*
 * Runs the two commands for a folder's history: one lists the kept states, the other puts one of
 * them back. The number printed before a state is the one restore takes, counted from 1 for the
 * newest. Both make sure of the folder first and turn the outcome into an exit status.
 */
#include <ostream>

#include "cli_commands.h"
#include "cli_run.h"
#include "history_texts.h"
#include "restore_run.h"
#include "terminal_interaction.h"

int historyCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream&) {
  const std::string& folder = a.folders[0];
  if (!folderThere(run, folder)) return kExitNotDone;
  const HistoryListing listing =
      listHistory(run, folder, [&out](const Text& line) { out << terminalText(line) << '\n'; });
  // Checked before the lists, since empty lists after a failure do not mean an empty history.
  if (!listing.failure.empty()) {
    run.ui().messageBox(BoxKind::Error, listing.failure, BoxButtons::Ok, 0);
    return kExitNotDone;
  }
  // Foreign entries alone are still listed; having neither kind is a valid answer, not an error,
  // hence status 0.
  if (listing.generations.empty() && listing.foreign.empty()) {
    run.ui().messageBox(BoxKind::Information, noHistoryText(folder), BoxButtons::Ok, 0);
    return kExitOk;
  }
  out << terminalText(historyHeading()) << '\n';
  const std::string history = FolderHistory(folder).path();
  // The states and their sizes are parallel lists, matched by index; the number shown is the index
  // plus 1.
  for (std::size_t i = 0; i < listing.generations.size(); ++i)
    out << terminalText(
               historyLine(i + 1, listing.generations[i], listing.size.generations[i], history))
        << '\n';
  for (const std::string& name : listing.foreign)
    out << terminalText(foreignInHistoryLine(name)) << '\n';
  out << terminalText(historyTotalLine(listing.size.total)) << '\n';
  return kExitOk;
}

int restoreCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream&) {
  const std::string& folder = a.folders[0];
  if (!folderThere(run, folder)) return kExitNotDone;
  // Each line is out before a question comes on the other stream.
  const auto protocol = [&out](const Text& line) { out << terminalText(line) << std::endl; };
  // Only a failed write gets status 3; a restore declined or refused ends with 1, and a preview
  // counts as done.
  switch (runRestore(run, folder, a.generation, a.preview, protocol)) {
    case RestoreEnd::Restored:
    case RestoreEnd::Previewed:
      return kExitOk;
    case RestoreEnd::Failed:
      return kExitWriteFailure;
    case RestoreEnd::Declined:
    case RestoreEnd::Refused:
      break;
  }
  return kExitNotDone;
}
