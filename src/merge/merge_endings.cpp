/*
 * Turns the way a merge run ended into what its caller and its reader get: endOf reduces a
 * MergeStop to a MergeEnd, and closingLine gives it a German sentence. Reasons that leave the
 * target alone go through notWritten and so share one prefix, while a failed or interrupted save
 * has a sentence of its own. The functions keep no state and only return text; the run sends it to
 * the protocol, and endingLogText wraps the closing line for the log.
 */
#include "merge_endings.h"

#include "file_services.h"
#include "folder_history.h"

namespace {

// Every run that leaves the target alone says so first, then why.
Text notWritten(const Text& reason) {
  return "Zielordner nicht geschrieben: " + reason;
}

}  // namespace

MergeEnd endOf(MergeStop why) {
  switch (why) {
    case MergeStop::OverwriteDeclined:
      return MergeEnd::OverwriteDeclined;
    case MergeStop::Locked:
      return MergeEnd::Locked;
    case MergeStop::SaveFailed:
    // Both save failures give the same MergeEnd; only the closing line tells them apart.
    case MergeStop::SaveInterrupted:
      return MergeEnd::SaveFailed;
    // CreateDeclined lands here too, so reachedEndStage() is false after a refused creation but
    // true after a refused overwrite. A newly added MergeStop also counts as Refused until it gets
    // a case.
    default:
      return MergeEnd::Refused;
  }
}

Text closingLine(MergeStop why, BoxResult answer) {
  switch (why) {
    case MergeStop::NoFolder:
      return notWritten("Ordner nicht angegeben");
    case MergeStop::MissingSource:
      return notWritten("Quellordner nicht vorhanden");
    case MergeStop::SameSources:
      return notWritten("Quelle 1 und Quelle 2 sind derselbe Ordner");
    case MergeStop::TargetIsSource1:
      return notWritten("derselbe Ordner wie Quelle 1");
    case MergeStop::TargetIsSource2:
      return notWritten("derselbe Ordner wie Quelle 2");
    case MergeStop::InHistory:
      return notWritten("Ordner im Verlauf");
    case MergeStop::NoYear:
      return notWritten("kein Erntejahr");
    case MergeStop::NoDataInSource1:
      return notWritten("keine Daten in Quelle 1");
    case MergeStop::NoDataInSource2:
      return notWritten("keine Daten in Quelle 2");
    case MergeStop::UnreadableFile:
      return notWritten("eine Quelldatei konnte nicht gelesen werden");
    case MergeStop::IndicesOutOfRange:
      return notWritten("Schlagindizes von Quelle 2 zu groß");
    // Only the two declined cases look at answer; the others ignore it.
    case MergeStop::CreateDeclined:
      return notWritten(notYesReason(answer, "Anlegen abgelehnt"));
    case MergeStop::OverwriteDeclined:
      return notWritten(notYesReason(answer, "Überschreiben abgelehnt"));
    case MergeStop::Locked:
      return notWritten(busyReason());
    case MergeStop::SaveFailed:
      return Text("!!! Nichts gespeichert: der Zielordner ist unverändert !!!");
    case MergeStop::SaveInterrupted:
      // Leaves the switch for the return below, so a value without a case would get the text of an
      // interrupted save.
      break;
  }
  return Text(
      "!!! Speichern unterbrochen: der nächste Lauf in diesen Zielordner vervollständigt "
      "es !!!");
}

Text busyReason() {
  return Text("ein anderer Programmlauf schreibt gerade hinein");
}

Text previewLine() {
  return Text("Vorschau: nichts geschrieben");
}

std::vector<Text> saveFailureLines(const std::string& file, const Text& reason) {
  return {"!!! Fehler beim Speichern von " + pathText(file) + " !!!", "    " + reason};
}

Text writtenLine(std::uint64_t leftOut) {
  const Text written("Zusammengeführte Schlagliste abgespeichert");
  if (leftOut == 0) return written;
  return written + ", ohne " + numberText(static_cast<long long>(leftOut)) +
         Text(" Bytes unvollständiger Datensätze der Quellen (sie bleiben dort unverändert)");
}

Text historyKeptLine(const std::string& target, const RestoreWay& way) {
  const std::string kept = pathIn(target, FolderHistory::kFolderName);
  return "Der vorherige Stand ist in " + pathText(kept) + " aufbewahrt; zurückholen " +
         restoreHint(way, target, 1);
}

Text restoreHint(const RestoreWay& way, const std::string& folder, std::size_t number) {
  // Without a command to quote, the hint names the window's button, and folder and number go
  // unused.
  if (way.command.empty()) return Text("mit »Verlauf…«");
  const Text command = "mit: " + pathText(way.command) + " restore \"" + pathText(folder) + '"';
  // Generation 1 is left implied: for 1 the command ends after the quoted folder, for 3 it ends in
  // a space and 3.
  return number == 1 ? command : command + ' ' + numberText(static_cast<long long>(number));
}

// A stop request (Ctrl+C, a signal) ends a run only before its save commits (see stop_request.h).
Text stoppedLine() {
  return Text("Abgebrochen: nichts gespeichert");
}

// Once the target is being written, a failure may have left it part done: the line does not claim
// it untouched.
Text failureLine(const Text& reason, bool targetTouched) {
  return targetTouched ? "Zusammenführen abgebrochen: " + reason : notWritten(reason);
}

Text endingLogText(const Text& closing) {
  return "Zusammenführen beendet: " + closing;
}
