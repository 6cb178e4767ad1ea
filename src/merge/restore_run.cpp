#include "restore_run.h"

#include <optional>

#include "file_services.h"
#include "folder_lock.h"
#include "folder_restore.h"
#include "history_texts.h"
#include "load_texts.h"
#include "year_save.h"

namespace {

void error(ProgramRun& run, const Text& text) {
  run.ui().messageBox(BoxKind::Error, text, BoxButtons::Ok, 0);
}

void tell(const ProtocolSink& protocol, const std::vector<Text>& lines) {
  for (const Text& line : lines) protocol(line);
}

// A killed run's save finishes its generation and prunes the oldest: settled before the history
// is read, a restore finds the states the user was shown. Returns why it could not be.
std::optional<Text> settleFirst(ProgramRun& run, const std::string& folder,
                                const ProtocolSink& protocol, FolderUse use) {
  const SettledFolder settled =
      settleInterruptedSave(DataFolder(folder), run.fieldData(), run.log(), use);
  tell(protocol, earlierSaveLines(settled.earlierRun, Text("im Ordner")));
  if (settled.blocked) return pathText(settled.blocked->path) + " " + settled.blocked->reason;
  return std::nullopt;
}

}  // namespace

HistoryListing listHistory(ProgramRun& run, const std::string& folder,
                           const ProtocolSink& protocol) {
  HistoryListing listing;
  if (!folderExists(folder)) {
    listing.failure = folderMissingText(folder);
    return listing;
  }
  // What cannot be settled now is named; the history is listed as far as it can be read.
  if (const auto blocked = settleFirst(run, folder, protocol, FolderUse::Reading))
    protocol(*blocked);
  const FolderHistory history(folder);
  try {
    FolderLock lock(folder, FolderLock::Kind::Shared);
    listing.generations = history.generations();
    listing.foreign = history.foreignNames();
    listing.size = history.size(listing.generations);
  } catch (const FolderLocked& e) {
    listing.failure = e.text();
  } catch (const FileError& e) {
    listing.failure = historyUnreadableText(history.path(), e.text());
  }
  return listing;
}

RestoreEnd runRestore(ProgramRun& run, const std::string& folder, std::size_t number, bool preview,
                      const ProtocolSink& protocol) {
  // A dry run writes nothing, so it leaves an unfinished save for the real run to settle.
  if (!preview)
    if (const auto blocked = settleFirst(run, folder, protocol, FolderUse::Writing)) {
      error(run, *blocked);
      return RestoreEnd::Refused;
    }
  const FolderHistory history(folder);
  std::optional<RestorePlan> plan;
  std::size_t known = 0;
  try {
    FolderLock lock(folder, FolderLock::Kind::Shared);
    const auto generations = history.generations();
    known = generations.size();
    plan = planRestore(history, generations, number);
  } catch (const FolderLocked& e) {
    error(run, e.text());
    return RestoreEnd::Refused;
  } catch (const DamagedGeneration& e) {
    error(run, e.text());
    return RestoreEnd::Refused;
  } catch (const FileError& e) {
    error(run, historyUnreadableText(history.path(), e.text()));
    return RestoreEnd::Refused;
  }
  if (!plan) {
    error(run, known == 0 ? noHistoryText(folder) : noSuchStateText(folder, number));
    return RestoreEnd::Refused;
  }
  tell(protocol, restorePlanLines(*plan));
  if (preview) {
    protocol(restoreDryRunLine());
    return RestoreEnd::Previewed;
  }
  const BoxResult answer = run.ui().messageBox(
      BoxKind::Confirmation, restoreQuestion(folder, plan->generation), BoxButtons::YesNo, 0);
  if (answer != BoxResult::Yes) {
    protocol(restoreDeclinedLine(answer));
    return RestoreEnd::Declined;
  }

  std::optional<FolderTransaction> tx;
  try {
    tx.emplace(folder);
  } catch (const FolderLocked& e) {
    error(run, e.text());
    return RestoreEnd::Refused;
  } catch (const FolderHalfSaved& e) {
    tell(protocol, restoreFailedLines(e.file(), e.text(), true));
    return RestoreEnd::Failed;
  }
  try {
    // The answer may have taken a while: what is restored is what the user was shown.
    const auto now = planRestore(history, history.generations(), number);
    if (!now || now->generation.name != plan->generation.name) {
      error(run, historyChangedText(folder));
      return RestoreEnd::Refused;
    }
    stageRestore(*tx, *now);
    tx->commit();
  } catch (const DamagedGeneration& e) {
    // Found while staging, before anything was written.
    error(run, e.text());
    return RestoreEnd::Refused;
  } catch (const FileError& e) {
    const std::string failed =
        tx->failedName().empty() ? FolderHistory::kFolderName : tx->failedName();
    run.log().LogError(pathText(pathIn(folder, failed)) + " " + e.text());
    tell(protocol, restoreFailedLines(failed, e.text(), tx->journalWritten()));
    return RestoreEnd::Failed;
  }
  const Text done =
      restoredLine(folder, plan->generation, !tx->historyGeneration().empty(), run.restoreWay());
  run.log().LogAblauf(done);
  protocol(done);
  return RestoreEnd::Restored;
}
