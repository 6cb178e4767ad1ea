#include "cli_run.h"

#include <istream>
#include <optional>
#include <ostream>

#include "ULogging.h"
#include "cli_arguments.h"
#include "cli_commands.h"
#include "cli_texts.h"
#include "file_services.h"
#include "merge_endings.h"
#include "merge_run.h"
#include "program_run.h"
#include "stop_request.h"
#include "terminal_interaction.h"
#include "text_error.h"
#include "typed_command.h"

namespace {

// The version without the log header's padding.
std::string versionText() {
  const std::optional<ProductVersion> v = productVersion();
  return v ? formatVersion(*v, 1) : std::string();
}

int runCommand(ProgramRun& run, const CliArguments& a, TerminalInteraction& ui, std::ostream& out,
               std::ostream& err) {
  try {
    return cliCommand(a.command).run(run, a, out, err);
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
    err << "schlagmerge-cli: " << parsed.error << '\n' << usageText();
    return kExitUsage;
  }
  const CliArguments& a = *parsed.arguments;
  switch (a.command) {
    case CliCommand::Help:
      out << usageText() << '\n' << helpText() << placesHelp(places);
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
    run.setRestoreWay({typedCommandOfRunningProgram(places.programPath)});
    return runCommand(run, a, ui, out, err);
  } catch (const Stopped& s) {
    // Stopped before a merge's protocol began (while the program started), or in another
    // command: told where the command tells how it ended.
    (cliCommand(a.command).closesOutput ? out : err) << terminalText(stoppedLine()) << '\n';
    out.flush();
    return s.exitStatus();
  }
}
