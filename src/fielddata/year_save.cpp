// Saving a year: every file and every backup of one save is staged into one transaction on the
// data folder and committed together, so that a failure leaves the folder as it was.
#include "year_save.h"

#include <optional>

#include "file_error.h"
#include "file_services.h"
#include "folder_trust.h"
#include "load_texts.h"
#include "path_rules.h"
#include "system_calls.h"
#include "text.h"

namespace {

// The interrupted run's backups hold the state from before it; they stay this run's.
EarlierSave noteEarlierSave(const FolderTransaction& tx, const DataFolder& folder,
                            FieldDataState& st, ULogging& log) {
  const EarlierSave& earlier = tx.earlierSave();
  switch (earlier.end) {
    case EarlierSave::End::None:
      break;
    case EarlierSave::End::Completed:
      log.LogIO(Text("Unterbrochenes Speichern vervollständigt in ") + pathText(tx.folder()));
      for (const std::string& name : earlier.backedUp)
        st.BackedUpFiles.add(folder.dataPath() + name);
      break;
    case EarlierSave::End::RolledBack:
      log.LogIO(Text("Unterbrochenes Speichern zurückgenommen in ") + pathText(tx.folder()));
      for (const std::string& name : earlier.changedSince)
        log.LogError(pathText(folder.dataPath() + name) +
                     Text(" wurde seither geändert und bleibt so"));
      break;
  }
  return earlier;
}

void stageFlur(const YearData& data, SaveStaging& staging, const DataFolder& folder,
               ULogging& log) {
  log.LogCall("FlurDaten speichern");
  if (data.flurCount() == 0) return;
  const std::string flurName = staging.nameOf(FlurFileName(data.Erntejahr));
  const std::string flurPath = folder.file(flurName);
  staging.backup(flurPath);
  log.LogIO("Speichern" + pathText(flurPath));
  staging.write(flurName, data.FlurList, data.FlurStream,
                "Flurdaten speichern EJ " + numberText(data.Erntejahr) + " : ");
}

void stageYear(const YearData& data, SaveStaging& staging, const DataFolder& folder,
               ULogging& log) {
  const Text y = numberText(data.Erntejahr);
  const std::string schlagName = staging.nameOf(SchlagFileName(data.Erntejahr));
  const std::string schlagPath = folder.file(schlagName);
  staging.backup(schlagPath);
  if (data.SchlagList.empty()) {
    if (nameExists(schlagPath)) staging.remove(schlagName);
    return;
  }
  log.LogIO("Speichern" + pathText(schlagPath));
  staging.write(schlagName, data.SchlagList, "Schlag speichern EJ " + y + " : ");

  const std::string arbeitName = staging.nameOf(ArbeitFileName(data.Erntejahr));
  staging.backup(folder.file(arbeitName));
  if (data.arbeitCount() > 0) {
    log.LogIO("Speichern" + pathText(folder.file(arbeitName)));
    staging.write(arbeitName, data.ArbeitList, data.ArbeitStream,
                  "Arbeitsdaten speichern EJ " + y + " : ");
  }
  stageFlur(data, staging, folder, log);
}

// The name under which the folder holds the file; where more names differ from it only in case,
// the name asked: its staging then fails, naming them.
std::string nameAsFound(const FolderNames& names, const std::string& name) {
  try {
    return names.find(name);
  } catch (const NameClash&) {
    return name;
  }
}

// Stages the year's files, then the caller's beside a field file.
void stageAll(const YearData& data, SaveStaging& staging, const DataFolder& folder, ULogging& log,
              const ExtraStaging& extra) {
  stageYear(data, staging, folder, log);
  if (extra && !data.SchlagList.empty()) extra(staging);
}
}  // namespace

std::string SaveStaging::nameOf(const std::string& name) const {
  try {
    return names_.find(name);
  } catch (const NameClash& e) {
    log_.LogError(pathText(folder_.file(name)) + " " + e.text());
    throw StageFailure{name, e.text()};
  }
}

mode_t SaveStaging::limitFor(const std::string& name) const {
  // The limits go by the names the suite gives its files; the folder may spell them otherwise.
  mode_t limit = 0777;
  for (const auto& [limited, bits] : limits_)
    if (foldedName(limited) == foldedName(name)) limit = bits;
  return limit;
}

void SaveStaging::write(const std::string& name, const RecordList& list, const Text& logPrefix) {
  try {
    tx_.stageFile(name, list.data(), list.byteSize(), limitFor(name));
  } catch (const FileError& e) {
    if (!logPrefix.empty()) log_.LogError(logPrefix + e.text());
    throw StageFailure{name, e.text()};
  }
}

void SaveStaging::write(const std::string& name, const RecordList& list,
                        const StreamedRecords& stream, const Text& logPrefix) {
  if (stream.pieces.empty()) return write(name, list, logPrefix);
  try {
    tx_.stageContent(
        name, streamedBytes(list, stream),
        [&](ContentSink& out) { streamRecords(list, stream, out); }, limitFor(name));
  } catch (const FileError& e) {
    if (!logPrefix.empty()) log_.LogError(logPrefix + e.text());
    throw StageFailure{name, e.text()};
  }
}

void SaveStaging::backup(const std::string& file) {
  // Anything of that name is backed up or the save fails: a folder or FIFO where a data file
  // belongs must not be replaced unseen.
  if (!nameExists(file) || !state_.BackupEnabled) return;
  if (state_.BackedUpFiles.contains(file)) {
    // The save replaces it: the register must know the new file as the one already copied.
    copiedBefore_.insert(fileNameOf(file));
    return;
  }
  // The register learns of a backup only at the commit; within one save, once is enough.
  if (!backups_.insert(fileNameOf(file)).second) return;
  std::string backupName;
  try {
    backupName = names_.find(replaceExtension(fileNameOf(file), ".bak"));
  } catch (const NameClash& e) {
    throw StageFailure{fileNameOf(file), e.text(), true};
  }
  const std::string backup = file.substr(0, file.size() - fileNameOf(file).size()) + backupName;
  // The older backup is replaced only by a complete new one, on commit.
  log_.LogIO(Text("Löschen von ") + pathText(backup) + " File");
  log_.LogIO("Anlegen von " + pathText(backup) + " File");
  try {
    tx_.stageCopy(fileNameOf(file), fileNameOf(backup));
  } catch (const FileError& e) {
    throw StageFailure{fileNameOf(file), e.text(), true};
  }
}

SettledFolder settleInterruptedSave(const DataFolder& dataFolder, FieldDataState& st, ULogging& log,
                                    FolderUse use) {
  const std::string folder = dataFolder.path();
  SettledFolder settled;
  // Only a journal that is certainly there counts: in a folder we may not look into, the files
  // themselves fail to be read and are named.
  if (!nameStamp(pathIn(folder, FolderTransaction::kJournalName))) return settled;
  const auto blocked = [&](const std::string& file, const Text& reason) {
    const Text text = interruptedSaveText() + ": " + reason;
    log.LogError(pathText(dataFolder.file(file)) + " " + text);
    settled.blocked = UnreadFile{dataFolder.file(file), text};
    return settled;
  };
  // A preview writes nothing, so it cannot settle the folder either; it must not read it so.
  if (st.preview)
    return blocked(FolderTransaction::kJournalName, Text("wird erst beim Speichern bereinigt"));
  // Settling renames and removes files with this run's rights, for whoever wrote the journal:
  // a run that only reads someone else's folder has no business there.
  sys::Status journal;
  const auto facts = folderFacts(folder);
  if (use == FolderUse::Reading && facts && facts->owner != facts->runner &&
      sys::lstat(pathIn(folder, FolderTransaction::kJournalName).c_str(), journal) == 0)
    return blocked(FolderTransaction::kJournalName, waitingSaveText(journal.owner, *facts));
  try {
    FolderTransaction tx(folder);
    settled.earlierRun = noteEarlierSave(tx, dataFolder, st, log);
  } catch (const FolderLocked&) {
    // Another run is at it; the reader's lock waits for that run to end.
  } catch (const FolderFileError& e) {
    return blocked(e.file(), e.text());
  } catch (const FileError& e) {
    return blocked(FolderTransaction::kJournalName, e.text());
  }
  return settled;
}

std::vector<Text> earlierSaveLines(const EarlierSave& earlier, const Text& where) {
  std::vector<Text> lines;
  if (earlier.end == EarlierSave::End::Completed)
    lines.push_back(Text("Unterbrochenes Speichern ") + where + Text(" vervollständigt"));
  if (earlier.end != EarlierSave::End::RolledBack) return lines;
  lines.push_back(Text("Unterbrochenes Speichern ") + where + Text(" zurückgenommen"));
  for (const std::string& name : earlier.changedSince)
    lines.push_back("  " + pathText(name) +
                    Text(" wurde seither von einem anderen Programm geändert und bleibt so"));
  return lines;
}

SaveOutcome saveYearFiles(const YearData& data, const DataFolder& dataFolder, FieldDataState& st,
                          ULogging& log, SaveOccasion occasion, const ExtraStaging& extra,
                          const ReadStamps* seen, const NewFileLimits& limits) {
  const std::string folder = dataFolder.path();
  log.LogCall("Schlagliste " + numberText(data.Erntejahr) + " speichern");
  SaveOutcome out;
  const auto fail = [&](const std::string& file, const Text& reason, bool completesNextTime) {
    out.end = SaveOutcome::End::Failed;
    out.failedFile = file;
    out.reason = reason;
    out.completesNextTime = completesNextTime;
    return out;
  };

  if (st.preview) {
    FolderPreview preview(folder);
    // A target yet to be made has no names.
    const FolderNames names = FolderNames::listIfPossible(folder);
    SaveStaging staging(preview, dataFolder, names, st, log);
    try {
      stageAll(data, staging, dataFolder, log, extra);
    } catch (const StageFailure& f) {
      return fail(f.file, f.reason, false);
    }
    out.preview = preview.steps();
    return out;
  }

  std::optional<FolderTransaction> tx;
  try {
    tx.emplace(folder);
  } catch (const FolderLocked& e) {
    out.end = SaveOutcome::End::Locked;
    out.reason = e.text();
    return out;
  } catch (const FolderHalfSaved& e) {
    log.LogError(pathText(dataFolder.dataPath() + e.file()) + " " + e.text());
    return fail(e.file(), e.text(), true);
  } catch (const FolderFileError& e) {
    log.LogError(pathText(dataFolder.dataPath() + e.file()) + " " + e.text());
    return fail(e.file(), e.text(), false);
  } catch (const FileError& e) {
    log.LogError(pathText(folder) + " " + e.text());
    return fail(SchlagFileName(data.Erntejahr), e.text(), false);
  }
  out.earlierRun = noteEarlierSave(*tx, dataFolder, st, log);
  tx->keepHistory({data.Erntejahr, occasion});
  // Listed under the lock, so that no run of ours renames a file meanwhile.
  FolderNames names;
  try {
    names = FolderNames::list(folder);
  } catch (const FileError& e) {
    log.LogError(pathText(folder) + " " + e.text());
    return fail(SchlagFileName(data.Erntejahr), e.text(), false);
  }
  // A file that was not there when it was read must not have come meanwhile under another case.
  if (seen)
    for (const auto& [name, stamp] : *seen) tx->expectUnchanged(nameAsFound(names, name), stamp);

  SaveStaging staging(*tx, dataFolder, names, st, log, limits);
  try {
    stageAll(data, staging, dataFolder, log, extra);
  } catch (const StageFailure& f) {
    if (f.backup) out.backupFailedFor = dataFolder.dataPath() + f.file;
    return fail(f.file, f.reason, false);
  }
  // Backups count once the journal binds the transaction to complete.
  const auto registerBackups = [&] {
    for (const std::string& name : staging.backups())
      st.BackedUpFiles.add(dataFolder.dataPath() + name);
    for (const std::string& name : staging.copiedBefore())
      st.BackedUpFiles.add(dataFolder.dataPath() + name);
  };
  try {
    tx->commit();
  } catch (const FileError& e) {
    log.LogError(pathText(dataFolder.dataPath() + tx->failedName()) + " " + e.text());
    if (tx->journalWritten()) registerBackups();
    return fail(tx->failedName(), e.text(), tx->journalWritten());
  }
  registerBackups();
  out.historyGeneration = tx->historyGeneration();
  for (const auto& [name, note] : tx->accessNotes()) {
    out.accessNotes.push_back(pathText(dataFolder.dataPath() + name) + ": " + note);
    log.LogError(out.accessNotes.back());
  }
  return out;
}
