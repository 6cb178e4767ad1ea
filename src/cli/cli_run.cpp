#include "cli_run.h"

#include <istream>
#include <ostream>

#include "ULogging.h"
#include "cli_arguments.h"
#include "cp1252.h"
#include "file_services.h"
#include "merge_run.h"
#include "program_run.h"
#include "terminal_interaction.h"

namespace {

const char* const kUsage =
    "usage: schlagmerge-cli merge SOURCE1 SOURCE2 TARGET [--year YEAR] [--yes | --no]\n"
    "       schlagmerge-cli check FOLDER --year YEAR [--yes | --no]\n"
    "       schlagmerge-cli years FOLDER\n"
    "       schlagmerge-cli --help | --version\n";

const char* const kHelp =
    "Merges the field data (SCHL/ARB/FLUR<year>.DAT and Verpaech.dat) of one harvest year\n"
    "from two data folders into a target folder.\n"
    "\n"
    "commands:\n"
    "  merge SOURCE1 SOURCE2 TARGET [--year YEAR]\n"
    "      Merge the year's data of SOURCE1 and SOURCE2 into TARGET. Without --year, the last\n"
    "      of 2005..2010 that SOURCE1 holds. Protocol on stdout, messages on stderr.\n"
    "      example: schlagmerge-cli merge Quelle1 Quelle2 Ziel --year 2009\n"
    "  check FOLDER --year YEAR\n"
    "      Load the year from FOLDER with the load-time checks; on Yes the corrected data\n"
    "      are saved back into FOLDER.\n"
    "      example: schlagmerge-cli check Quelle1 --year 2009\n"
    "  years FOLDER\n"
    "      List the years for which FOLDER holds a field file, one per line.\n"
    "      example: schlagmerge-cli years Quelle1\n"
    "\n"
    "options:\n"
    "  --year YEAR  harvest year, 0 to 65535\n"
    "  --yes        answer every question with yes (without reading stdin)\n"
    "  --no         answer every question with no (without reading stdin)\n"
    "  Otherwise each question waits for a line on stdin: j or y means yes, anything else\n"
    "  or the end of input means no.\n"
    "\n"
    "exit status: 0 done; 1 nothing written or no data read; 2 usage error;\n"
    "             3 some target file could not be written.\n"
    "The INI file and the Log folder lie beside the program.\n";

std::string versionText() {
  std::string v = GetVersionString();
  v.erase(0, v.find_first_not_of(' '));
  return v;
}

int mergeCommand(ProgramRun& run, const CliArguments& a, std::ostream& out) {
  MergeInput input;
  input.folder1 = a.folders[0];
  input.folder2 = a.folders[1];
  input.target = a.folders[2];
  const int year = a.year ? *a.year : defaultYear(input.folder1);
  if (year >= 0) {
    input.yearItems = {std::to_string(year)};
    input.selectedYear = 0;
  }
  const MergeResult result =
      runMerge(run, input, [&out](const std::string& line) { out << cp1252ToUtf8(line) << '\n'; });
  out.flush();
  switch (result.end) {
    case MergeEnd::Written:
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

int checkCommand(ProgramRun& run, const CliArguments& a, std::ostream& err) {
  run.fieldData().DataPath = dataPathFromFolder(a.folders[0]);
  TOSchlaege store(run.storeContext());
  const auto year = static_cast<std::uint16_t>(*a.year);
  const bool read = store.LoadYear(year) == 0;
  if (!store.UnreadFiles.empty()) {
    run.ui().messageBox(
        BoxKind::Error,
        unreadableText(store.UnreadFiles.front().path, store.UnreadFiles.front().reason),
        BoxButtons::Ok, 0);
    return kExitNotDone;
  }
  // Corrections the user wanted saved that could not be: told by the store's box.
  if (read) return store.SaveError ? kExitWriteFailure : kExitOk;
  // The store tells a missing or unreadable field file only in the log.
  err << "schlagmerge-cli: " << run.fieldData().DataPath << SchlagFileName(year)
      << " could not be read\n";
  return kExitNotDone;
}

int yearsCommand(const CliArguments& a, std::ostream& out, std::ostream& err) {
  const std::string& folder = a.folders[0];
  if (!folderExists(folder)) {
    err << "schlagmerge-cli: no folder " << folder << '\n';
    return kExitNotDone;
  }
  const std::string dataPath = dataPathFromFolder(folder);
  for (int y = 0; y <= 65535; ++y)
    if (fileExists(dataPath + SchlagFileName(static_cast<std::uint16_t>(y)))) out << y << '\n';
  return kExitOk;
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, const std::string& programPath) {
  const ParsedArguments parsed = parseArguments(args);
  if (!parsed.arguments) {
    err << "schlagmerge-cli: " << parsed.error << '\n' << kUsage;
    return kExitUsage;
  }
  const CliArguments& a = *parsed.arguments;
  switch (a.command) {
    case CliCommand::Help:
      out << kUsage << '\n' << kHelp;
      return kExitOk;
    case CliCommand::Version:
      out << "schlagmerge-cli " << versionText() << '\n';
      return kExitOk;
    default:
      break;
  }

  TerminalInteraction ui(in, out, err, a.answers);
  ProgramRun run(programPath, ui);
  try {
    switch (a.command) {
      case CliCommand::Merge:
        return mergeCommand(run, a, out);
      case CliCommand::Check:
        return checkCommand(run, a, err);
      default:
        return yearsCommand(a, out, err);
    }
  } catch (const std::exception& e) {
    // A failure nobody on the way handled ends the command, as it ends a click in the window:
    // its text is shown, nothing more is done. Writes happen only after every check, and each
    // replaces its file whole, so no file is left half-written.
    out.flush();
    ui.messageBox(BoxKind::Error, e.what(), BoxButtons::Ok, 0);
    return kExitNotDone;
  }
}
