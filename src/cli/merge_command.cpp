/*
 * Runs a merge and turns its end into messages and an exit status. The protocol goes to out while
 * runMerge works; the summary or the preview's list goes to err, so that out can be redirected on
 * its own. Out is flushed before err is written, which keeps both in order on one terminal.
 */
#include "cli_commands.h"

#include <ostream>

#include "cli_run.h"
#include "file_services.h"
#include "merge_endings.h"
#include "merge_run.h"
#include "stop_request.h"
#include "terminal_interaction.h"

namespace {

// What a preview would write, on err, one line a file.
void tellPreview(const MergeResult& result, const std::string& target, std::ostream& err) {
  const std::string dataPath = DataFolder(target).dataPath();
  if (!result.folderToCreate.empty())
    err << "Vorschau: Ordner " << result.folderToCreate << " würde angelegt\n";
  for (const FolderPreview::Step& step : result.preview) {
    const std::string path = dataPath + step.name;
    switch (step.kind) {
      case FolderPreview::Step::Kind::File:
        // Bytes become records by whole division: 1200 bytes at 100 a record would show 12.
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

}  // namespace

int mergeCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream& err) {
  // Relies on exactly three folders, the number merge's row in the command table asks for.
  MergeInput input{a.folders[0], a.folders[1], a.folders[2], a.year};
  // Only the first source decides the default year; the second is not looked at for it.
  if (!input.year) input.year = defaultYear(input.folder1);
  // Set before the run starts, because loading and saving look at the flag to decide whether they
  // may lock or write.
  run.fieldData().preview = a.preview;
  MergeResult result;
  try {
    result = runMerge(run, input, [&out](const Text& line) { out << terminalText(line) << '\n'; });
  } catch (const Stopped& s) {
    // The protocol's closing line has told it.
    out.flush();
    // Returned here rather than passed on, since runCli would write the closing line for a stop a
    // second time.
    return s.exitStatus();
  }
  out.flush();
  switch (result.end) {
    case MergeEnd::Written:
      if (a.preview) {
        tellPreview(result, input.target, err);
        // Last, as every merge's closing line: what scripts read for how it ended.
        err.flush();
        out << terminalText(previewLine()) << '\n';
        out.flush();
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
  // The target was locked, refused or not to be overwritten: status 1, as opposed to 3 for a save
  // that failed.
  return kExitNotDone;
}
