#include "TOSchlaege.h"

#include "text.h"
#include "year_checks.h"

std::int32_t TOSchlaege::LoadYear(std::uint16_t year) {
  FieldDataState& st = ctx_.state;
  ctx_.log.LogCall(Text("Schlagliste einlesen ") + numberText(year));
  // A load that gives up leaves the default cursor.
  ScopedCursor cursor(ctx_.ui, CursorShape::Busy, CursorShape::Default);
  lastLoad_ = {};
  completeInterruptedSave(st, ctx_.log);
  const auto tellReadError = [this](const std::string& name) {
    ctx_.ui.messageBox(BoxKind::Error, "Fehler beim Lesen der Datei " + pathText(name),
                       BoxButtons::Ok, 0);
  };
  static_cast<YearLoad&>(lastLoad_) =
      loadYearFiles(data, year, {st.DataPath, ctx_.log, ctx_.decimalSeparator}, tellReadError);
  if (!lastLoad_.fieldFileRead) return 1;

  cursor.end(CursorShape::Arrow);
  // Checked against files that could not be read, every field would lack its parcels and every
  // unread field's records would look orphaned: the checks wait for a load that reads them all.
  if (st.CheckOnLoad && lastLoad_.unreadFiles.empty()) runChecks();
  return 0;
}

void TOSchlaege::runChecks() {
  ctx_.log.LogAblauf(Text("Prüfung der Datenkonsistenz"));
  if (ctx_.state.FlurCheckEnabled) checkFlurAreas(data, ctx_.ui, ctx_.log);
  // Saved back, data with a lost partial record would lose it in the folder as well.
  if (!checkConsistency(data, ctx_.ui) && lastLoad_.readWhole) {
    // A preview asks as usual but saves nothing.
    if (ctx_.ui.messageBox(BoxKind::Confirmation, Text("Korrigierte Daten sofort abspeichern?"),
                           BoxButtons::YesNo, 0) == BoxResult::Yes &&
        !ctx_.state.Preview)
      lastLoad_.correctionsSaved = SaveYear();
  }
  ctx_.state.CheckOnLoad = false;
}

SaveOutcome TOSchlaege::SaveYear(const ExtraStaging& extra) {
  // Busy while there are files to write; the arrow after, unless another run holds the folder.
  std::optional<ScopedCursor> busy;
  if (!data.SchlagList.empty()) busy.emplace(ctx_.ui, CursorShape::Busy, CursorShape::Arrow);
  const SaveOutcome out = saveYearFiles(data, ctx_.state, ctx_.log, extra);
  tellSaveFailure(out);
  if (!busy && out.end != SaveOutcome::End::Locked) ctx_.ui.setCursor(CursorShape::Arrow);
  return out;
}

void TOSchlaege::tellSaveFailure(const SaveOutcome& out) {
  const auto tell = [this](const Text& box, const Text& line) {
    ctx_.ui.messageBox(BoxKind::Error, box, BoxButtons::Ok, 0);
    ctx_.log.LogError(line);
  };
  switch (out.end) {
    case SaveOutcome::End::Written:
      return;
    case SaveOutcome::End::Locked: {
      const Text text = "Der Ordner " + pathText(folderOfDataPath(ctx_.state.DataPath)) +
                        " wird gerade von einem anderen Programmlauf beschrieben.";
      tell(text, text);
      return;
    }
    case SaveOutcome::End::Failed:
      if (!out.backupFailedFor.empty())
        tell("Bak Datei von " + pathText(out.backupFailedFor) + " konnte nicht angelegt werden.",
             "Bak-Datei anlegen " + out.reason);
      tell(Text("Schlagdaten konnten nicht gespeichert werden!"),
           "Schlagdaten " + numberText(data.Erntejahr) + " konnten nicht gespeichert werden!");
      return;
  }
}
