#include "cli_run.h"

#include "folder_lock.h"

#include <istream>
#include <ostream>

#include "ULogging.h"
#include "cli_arguments.h"
#include "cli_texts.h"
#include "file_services.h"
#include "history_commands.h"
#include "merge_endings.h"
#include "merge_run.h"
#include "program_run.h"
#include "stop_request.h"
#include "terminal_interaction.h"
#include "text_error.h"

namespace {

std::string versionText() {
  std::string v = GetVersionString();
  v.erase(0, v.find_first_not_of(' '));
  return v;
}

// What a preview would write, on err, one line a file.
void tellPreview(const MergeResult& result, const std::string& target, std::ostream& err) {
  const std::string dataPath = DataFolder(target).dataPath();
  if (!result.folderToCreate.empty())
    err << "Vorschau: Ordner " << result.folderToCreate << " würde angelegt\n";
  for (const FolderPreview::Step& step : result.preview) {
    const std::string path = dataPath + step.name;
    switch (step.kind) {
      case FolderPreview::Step::Kind::File:
        err << "Vorschau: " << path << " würde geschrieben ("
            << step.bytes / recordSizeOfFile(step.name) << " Datensätze, " << step.bytes
            << " Bytes)\n";
        break;
      case FolderPreview::Step::Kind::Copy:
        err << "Vorschau: " << path << " würde nach " << dataPath + step.copyName << " gesichert\n";
        break;
      case FolderPreview::Step::Kind::Removal:
        err << "Vorschau: " << path << " würde gelöscht\n";
        break;
    }
  }
}

int mergeCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream& err) {
  MergeInput input{a.folders[0], a.folders[1], a.folders[2], a.year};
  if (!input.year) input.year = defaultYear(input.folder1);
  run.fieldData().Preview = a.preview;
  MergeResult result;
  try {
    result = runMerge(run, input, [&out](const Text& line) { out << toUtf8(line) << '\n'; });
  } catch (const Stopped& s) {
    // The protocol's closing line has told it.
    out.flush();
    return s.exitStatus();
  }
  out.flush();
  switch (result.end) {
    case MergeEnd::Written:
      if (a.preview) {
        tellPreview(result, input.target, err);
      } else {
        err << "Geschrieben: " << result.counts.fields << " Schläge, " << result.counts.work
            << " Arbeitsdaten, " << result.counts.parts << " Flurstücke, " << result.counts.leases
            << " Pachtdaten nach " << input.target << '\n';
      }
      return kExitOk;
    case MergeEnd::SaveFailed:
      return kExitWriteFailure;
    case MergeEnd::Locked:
    case MergeEnd::Refused:
    case MergeEnd::OverwriteDeclined:
      break;
  }
  return kExitNotDone;
}

int checkCommand(ProgramRun& run, const CliArguments& a) {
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

int yearsCommand(ProgramRun& run, const CliArguments& a, std::ostream& out) {
  const std::string& folder = a.folders[0];
  if (!folderExists(folder)) {
    run.ui().messageBox(BoxKind::Error, folderMissingText(folder), BoxButtons::Ok, 0);
    return kExitNotDone;
  }
  for (const int year : yearsWithFieldFile(folder)) out << year << '\n';
  return kExitOk;
}

int runCommand(ProgramRun& run, const CliArguments& a, TerminalInteraction& ui, std::ostream& out,
               std::ostream& err) {
  try {
    switch (a.command) {
      case CliCommand::Merge:
        return mergeCommand(run, a, out, err);
      case CliCommand::Check:
        return checkCommand(run, a);
      case CliCommand::History:
        return historyCommand(run, a, out);
      case CliCommand::Restore:
        return restoreCommand(run, a, out);
      default:
        return yearsCommand(run, a, out);
    }
  } catch (const std::exception& e) {
    // A failure nobody on the way handled ends the command, as it ends a click in the window:
    // its text is shown, nothing more is done. Writes happen only after every check, and each
    // replaces its file whole, so no file is left half-written.
    out.flush();
    ui.messageBox(BoxKind::Error, exceptionText(e), BoxButtons::Ok, 0);
    return kExitNotDone;
  }
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, const ProgramPlaces& places) {
  const ParsedArguments parsed = parseArguments(args);
  if (!parsed.arguments) {
    err << "schlagmerge-cli: " << parsed.error << '\n' << kUsage;
    return kExitUsage;
  }
  const CliArguments& a = *parsed.arguments;
  switch (a.command) {
    case CliCommand::Help:
      out << kUsage << '\n' << kHelp << placesHelp(places);
      return kExitOk;
    case CliCommand::Version:
      out << "schlagmerge-cli " << versionText() << '\n';
      return kExitOk;
    default:
      break;
  }

  TerminalInteraction ui(in, out, err, a.answers);
  try {
    ProgramRun run(places, ui);
    return runCommand(run, a, ui, out, err);
  } catch (const Stopped& s) {
    // Stopped before a merge's protocol began (while the program started), or in a check: told
    // where the command tells how it ended.
    (a.command == CliCommand::Merge ? out : err) << toUtf8(stoppedLine()) << '\n';
    out.flush();
    return s.exitStatus();
  }
}
