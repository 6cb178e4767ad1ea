#include "cli_commands.h"

#include <iomanip>
#include <ostream>

#include "cli_run.h"
#include "file_services.h"
#include "folder_lock.h"
#include "folder_restore.h"
#include "history_texts.h"

namespace {

void error(ProgramRun& run, const Text& text) {
  run.ui().messageBox(BoxKind::Error, text, BoxButtons::Ok, 0);
}

}  // namespace

int historyCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream&) {
  const std::string& folder = a.folders[0];
  if (!folderThere(run, folder)) return kExitNotDone;
  const FolderHistory history(folder);
  std::vector<HistoryGeneration> generations;
  std::vector<std::string> foreign;
  try {
    // Held still while it is read: a save moves files into the history.
    FolderLock lock(folder, FolderLock::Kind::Shared);
    generations = history.generations();
    foreign = history.foreignNames();
  } catch (const FileError& e) {
    error(run, historyUnreadableText(history.path(), e.text()));
    return kExitNotDone;
  }
  if (generations.empty() && foreign.empty()) {
    run.ui().messageBox(BoxKind::Information, noHistoryText(folder), BoxButtons::Ok, 0);
    return kExitOk;
  }
  out << toUtf8(historyHeading()) << '\n';
  for (std::size_t i = 0; i < generations.size(); ++i)
    out << toUtf8(historyLine(i + 1, generations[i], history.path())) << '\n';
  for (const std::string& name : foreign) out << toUtf8(foreignInHistoryLine(name)) << '\n';
  return kExitOk;
}

int restoreCommand(ProgramRun& run, const CliArguments& a, std::ostream& out, std::ostream&) {
  const std::string& folder = a.folders[0];
  if (!folderThere(run, folder)) return kExitNotDone;
  const FolderHistory history(folder);
  std::optional<RestorePlan> plan;
  std::size_t known = 0;
  try {
    FolderLock lock(folder, FolderLock::Kind::Shared);
    const auto generations = history.generations();
    known = generations.size();
    plan = planRestore(history, generations, a.generation);
  } catch (const DamagedGeneration& e) {
    error(run, e.text());
    return kExitNotDone;
  } catch (const FolderLocked& e) {
    error(run, e.text());
    return kExitNotDone;
  } catch (const FileError& e) {
    error(run, historyUnreadableText(history.path(), e.text()));
    return kExitNotDone;
  }
  if (!plan) {
    error(run, known == 0 ? noHistoryText(folder) : noSuchStateText(folder, a.generation));
    return kExitNotDone;
  }
  for (const Text& line : restorePlanLines(*plan)) out << toUtf8(line) << '\n';
  out.flush();
  if (a.preview) {
    out << toUtf8(restoreDryRunLine()) << '\n';
    return kExitOk;
  }
  if (run.ui().messageBox(BoxKind::Confirmation, restoreQuestion(folder, plan->generation),
                          BoxButtons::YesNo, 0) != BoxResult::Yes) {
    out << toUtf8(restoreDeclinedLine()) << '\n';
    return kExitNotDone;
  }

  std::optional<FolderTransaction> tx;
  try {
    tx.emplace(folder);
  } catch (const FolderLocked& e) {
    error(run, e.text());
    return kExitNotDone;
  } catch (const FolderHalfSaved& e) {
    for (const Text& line : restoreFailedLines(e.file(), e.text(), true))
      out << toUtf8(line) << '\n';
    return kExitWriteFailure;
  }
  try {
    // The answer may have taken a while: what is restored is what the user was shown.
    const auto now = planRestore(history, history.generations(), a.generation);
    if (!now || now->generation.name != plan->generation.name) {
      error(run, historyChangedText(folder));
      return kExitNotDone;
    }
    stageRestore(*tx, *now);
    tx->commit();
  } catch (const FileError& e) {
    const std::string failed =
        tx->failedName().empty() ? FolderHistory::kFolderName : tx->failedName();
    run.log().LogError(pathText(pathIn(folder, failed)) + " " + e.text());
    for (const Text& line : restoreFailedLines(failed, e.text(), tx->journalWritten()))
      out << toUtf8(line) << '\n';
    return kExitWriteFailure;
  }
  const Text done = restoredLine(folder, plan->generation, !tx->historyGeneration().empty());
  run.log().LogAblauf(done);
  out << toUtf8(done) << '\n';
  return kExitOk;
}
