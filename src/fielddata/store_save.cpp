// Saving a year: every file and every backup of one save is staged into one transaction on the
// data folder and committed together, so that a failure leaves the folder as it was.
#include <optional>

#include "TOSchlaege.h"
#include "file_error.h"
#include "file_seam.h"
#include "file_services.h"
#include "folder_transaction.h"
#include "path_rules.h"
#include "program_info.h"
#include "store_texts.h"

namespace {
// The folder of a DataPath, as the user named it (without the separator the run appended).
std::string folderOfDataPath(const std::string& dataPath) {
  return dataPath.empty() ? std::string(".") : withoutTrailingSeparators(dataPath);
}
}  // namespace

void TOSchlaege::stageWrite(FolderWrites& tx, const std::string& name, const RecordList& list,
                            const std::string& logPrefix) {
  try {
    tx.stageFile(name, list.data(), list.byteSize());
  } catch (const FileError& e) {
    if (!logPrefix.empty()) ctx_.log.LogError(logPrefix + e.what());
    throw StageFailure{name, e.what()};
  }
}

void TOSchlaege::MakeBackup(const std::string& file, FolderWrites& tx) {
  FieldDataState& st = ctx_.state;
  // Anything of that name is backed up or the save fails: a folder or FIFO where a data file
  // belongs must not be replaced unseen.
  if (!nameExists(file) || !st.BackupEnabled) return;
  if (st.BackedUpFiles.contains(file)) return;
  // The register learns of a backup only at the commit; within one save, once is enough.
  if (!stagedBackups_.insert(fileNameOf(file)).second) return;
  const std::string backup = replaceExtension(file, ".bak");
  // The older backup is replaced only by a complete new one, on commit.
  ctx_.log.LogIO(W("Löschen von ") + shown(backup) + " File");
  ctx_.log.LogIO("Anlegen von " + shown(backup) + " File");
  try {
    tx.stageCopy(fileNameOf(file), fileNameOf(backup));
  } catch (const FileError& e) {
    ctx_.ui.messageBox(BoxKind::Error,
                       "Bak Datei von " + shown(file) + " konnte nicht angelegt werden.",
                       BoxButtons::Ok, 0);
    ctx_.log.LogError("Bak-Datei anlegen " + std::string(e.what()));
    throw StageFailure{fileNameOf(file), e.what()};
  }
}

void TOSchlaege::SaveFlur(FolderWrites& tx) {
  ctx_.log.LogCall("FlurDaten speichern");
  if (FlurList.empty()) return;
  const std::string flurName = FlurFileName(year());
  const std::string flurPath = ctx_.state.DataPath + flurName;
  MakeBackup(flurPath, tx);
  ctx_.log.LogIO("Speichern" + shown(flurPath));
  stageWrite(tx, flurName, FlurList, "Flurdaten speichern EJ " + yearText(Erntejahr) + " : ");
}

void TOSchlaege::stageYear(FolderWrites& tx) {
  const std::string& dataPath = ctx_.state.DataPath;
  const std::string y = yearText(Erntejahr);
  const std::string schlagName = SchlagFileName(year());
  const std::string schlagPath = dataPath + schlagName;
  MakeBackup(schlagPath, tx);
  if (SchlagList.empty()) {
    if (nameExists(schlagPath)) tx.stageRemoval(schlagName);
    return;
  }
  ctx_.ui.setCursor(CursorShape::Busy);
  ctx_.log.LogIO("Speichern" + shown(schlagPath));
  stageWrite(tx, schlagName, SchlagList, "Schlag speichern EJ " + y + " : ");

  const std::string arbeitName = ArbeitFileName(year());
  MakeBackup(dataPath + arbeitName, tx);
  if (!ArbeitList.empty()) {
    ctx_.log.LogIO("Speichern" + shown(dataPath + arbeitName));
    stageWrite(tx, arbeitName, ArbeitList, "Arbeitsdaten speichern EJ " + y + " : ");
  }
  SaveFlur(tx);
}

void TOSchlaege::completeInterruptedSave() {
  FieldDataState& st = ctx_.state;
  const std::string folder = folderOfDataPath(st.DataPath);
  if (st.Preview || !nameExists(pathIn(folder, FolderTransaction::kJournalName))) return;
  // Read as it lies, the folder would be half old and half new.
  try {
    FolderTransaction tx(folder);
    noteCompletedJournal(tx);
  } catch (const FileError& e) {
    ctx_.log.LogError(shown(folder) + " " + e.what());
  }
}

bool TOSchlaege::noteCompletedJournal(const FolderTransaction& tx) {
  if (!tx.completedJournal()) return false;
  FieldDataState& st = ctx_.state;
  ctx_.log.LogIO(W("Unterbrochenes Speichern vervollständigt in ") + shown(tx.folder()));
  // The interrupted run's backups hold the state from before it; they stay this run's.
  for (const std::string& name : tx.backedUpByJournal()) st.BackedUpFiles.add(st.DataPath + name);
  return true;
}

SaveOutcome TOSchlaege::SaveYear(const ExtraStaging& extra) {
  FieldDataState& st = ctx_.state;
  const std::string y = yearText(Erntejahr);
  const std::string folder = folderOfDataPath(st.DataPath);
  ctx_.log.LogCall("Schlagliste " + y + " speichern");
  stagedBackups_.clear();
  SaveOutcome out;
  const auto fail = [&](const std::string& file, const std::string& reason,
                        bool completesNextTime) {
    out.end = SaveOutcome::End::Failed;
    out.failedFile = file;
    out.reason = reason;
    out.completesNextTime = completesNextTime;
    ctx_.ui.messageBox(BoxKind::Error, "Schlagdaten konnten nicht gespeichert werden!",
                       BoxButtons::Ok, 0);
    ctx_.log.LogError("Schlagdaten " + y + " konnten nicht gespeichert werden!");
    SaveError = true;
    ctx_.ui.setCursor(CursorShape::Arrow);
    return out;
  };

  if (st.Preview) {
    FolderPreview preview(folder);
    stageYear(preview);
    if (extra && !SchlagList.empty()) extra(preview);
    out.preview = preview.steps();
    ctx_.ui.setCursor(CursorShape::Arrow);
    return out;
  }

  std::optional<FolderTransaction> tx;
  try {
    tx.emplace(folder);
  } catch (const FolderLocked&) {
    const std::string text =
        "Der Ordner " + shown(folder) + " wird gerade von einem anderen Programmlauf beschrieben.";
    ctx_.ui.messageBox(BoxKind::Error, text, BoxButtons::Ok, 0);
    ctx_.log.LogError(text);
    SaveError = true;
    out.end = SaveOutcome::End::Locked;
    return out;
  } catch (const FileError& e) {
    ctx_.log.LogError(shown(folder) + " " + e.what());
    return fail(SchlagFileName(year()), e.what(), false);
  }
  if (tx->completedJournal()) {
    // The interrupted run's backups hold the state from before it; they stay this run's.
    out.completedEarlierRun = true;
    ctx_.log.LogIO(W("Unterbrochenes Speichern vervollständigt in ") + shown(folder));
    for (const std::string& name : tx->backedUpByJournal())
      st.BackedUpFiles.add(st.DataPath + name);
  }

  try {
    stageYear(*tx);
    if (extra && !SchlagList.empty()) extra(*tx);
  } catch (const StageFailure& f) {
    return fail(f.file, f.reason, false);
  }
  // Backups count once the journal binds the transaction to complete.
  const auto registerBackups = [&] {
    for (const std::string& name : stagedBackups_) st.BackedUpFiles.add(st.DataPath + name);
  };
  try {
    tx->commit();
  } catch (const FileError& e) {
    ctx_.log.LogError(shown(st.DataPath + tx->failedName()) + " " + e.what());
    if (tx->journalWritten()) registerBackups();
    return fail(tx->failedName(), e.what(), tx->journalWritten());
  }
  registerBackups();
  SaveError = false;
  ctx_.ui.setCursor(CursorShape::Arrow);
  return out;
}
