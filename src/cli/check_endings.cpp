#include "check_endings.h"

#include "cli_run.h"
#include "merge_endings.h"

namespace {

Text notChecked(const Text& reason) {
  return "Nicht geprüft: " + reason;
}

Text notSaved(const Text& reason) {
  return "Korrigierte Daten nicht gespeichert: " + reason;
}

// The corrections' save, once the user said Yes to it.
CheckEnding afterSave(const SaveOutcome& saved) {
  switch (saved.end) {
    case SaveOutcome::End::Written:
      return {{Text("Korrigierte Daten abgespeichert")}, kExitOk};
    case SaveOutcome::End::Locked:
      return {{notSaved(busyReason())}, kExitNotDone};
    case SaveOutcome::End::Failed:
      break;
  }
  CheckEnding failed{saveFailureLines(saved.failedFile, saved.reason), kExitWriteFailure};
  failed.lines.push_back(
      saved.completesNextTime
          ? Text("!!! Speichern unterbrochen: der nächste Lauf in diesen Ordner vervollständigt "
                 "es !!!")
          : Text("!!! Korrigierte Daten nicht gespeichert: der Ordner ist unverändert !!!"));
  return failed;
}

CheckEnding ending(const LoadOutcome& load, bool read, HarvestYear year) {
  if (load.lockedOut) return {{notChecked(busyReason())}, kExitNotDone};
  if (!load.unreadFiles.empty())
    return {{notChecked(Text("eine Datei konnte nicht gelesen werden"))}, kExitNotDone};
  if (!read) return {{notChecked("keine Daten zum Jahr " + numberText(year))}, kExitNotDone};
  // Findings are only told (areas that disagree), or the user kept the duplicates.
  if (!load.corrected)
    return {
        {load.found ? Text("Geprüft: nichts korrigiert") : Text("Geprüft: keine Fehler gefunden")},
        kExitOk};
  // Saved, the corrected year would lose the partial record in the folder as well.
  if (!load.saveAnswer)
    return {{notSaved(Text("eine Datei endet mit einem unvollständigen Datensatz"))}, kExitOk};
  if (*load.saveAnswer != BoxResult::Yes)
    return {{notSaved(notYesReason(*load.saveAnswer, "abgelehnt"))}, kExitOk};
  if (!load.correctionsSaved) return {{previewLine()}, kExitOk};
  return afterSave(*load.correctionsSaved);
}

}  // namespace

CheckEnding checkEnding(const LoadOutcome& load, bool read, const std::string& folder,
                        HarvestYear year) {
  // An interrupted save into the folder, settled before it was read or before the corrections
  // were saved, is told first.
  const Text where = "in " + pathText(folder);
  std::vector<Text> lines = earlierSaveLines(load.earlierRun, where);
  if (load.correctionsSaved)
    for (const Text& line : earlierSaveLines(load.correctionsSaved->earlierRun, where))
      lines.push_back(line);
  CheckEnding end = ending(load, read, year);
  lines.insert(lines.end(), end.lines.begin(), end.lines.end());
  return {lines, end.status};
}

Text checkFailedLine(const Text& reason) {
  return "Prüfung abgebrochen: " + reason;
}
