#include "TOSchlaege.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "cp1252.h"
#include "file_error.h"
#include "file_services.h"
#include "program_info.h"
#include "record_file.h"
#include "store_texts.h"

TOSchlaege::ReadOutcome TOSchlaege::readFile(RecordList& list, const std::string& name,
                                             const std::function<void(std::size_t)>& onRecords) {
  const std::string path = ctx_.state.DataPath + name;
  const auto readError = [&](const std::string& reason) {
    ctx_.ui.messageBox(BoxKind::Error, W("Fehler beim Lesen der Datei ") + name, BoxButtons::Ok, 0);
    ctx_.log.LogError(name + " : " + reason);
    ReadWhole = false;
  };
  std::unique_ptr<RecordReader> file;
  try {
    file = std::make_unique<RecordReader>(path, list.recordSize());
  } catch (const FileError& e) {
    ctx_.log.LogError(shown(path) + " " + e.what());
    UnreadFiles.push_back({path, e.what()});
    ReadWhole = false;
    // The caller tells the user, with the full path (see UnreadFiles).
    return ReadOutcome::OpenFailed;
  }
  ReadOutcome outcome = ReadOutcome::Read;
  const std::size_t whole = static_cast<std::size_t>(file->wholeRecords());
  const std::size_t before = list.size();
  list.reserve(before + whole);
  std::uint8_t* dst = list.appendUninitialised(whole);
  std::optional<std::string> error;
  try {
    list.truncate(before + file->readMany(dst, whole));
    // A partial record at the end is a short read, as for any other record; the whole ones
    // before it are the file's.
    if (!file->atEnd()) {
      try {
        std::vector<std::uint8_t> rest(list.recordSize());
        file->read(rest.data());
      } catch (const FileError& e) {
        error = e.what();
      }
    }
  } catch (const FileError& e) {
    // Failed partway: the file is not read, whatever records came before the failure.
    list.truncate(before + static_cast<std::size_t>(file->recordsDone()));
    error = e.what();
    UnreadFiles.push_back({path, e.what()});
    outcome = ReadOutcome::ReadFailed;
  }
  // The records that were read are told (and logged) before the error that ended the reading.
  if (onRecords) onRecords(before);
  if (error) readError(*error);
  try {
    file->close();
  } catch (const FileError& e) {
    ctx_.log.LogError(shown(path) + " " + e.what());
    if (outcome == ReadOutcome::Read) outcome = ReadOutcome::CloseFailed;
  }
  return outcome;
}

void TOSchlaege::inheritFolgewerte() {
  for (std::size_t i = 1; i < ArbeitList.size(); ++i) {
    TArbeitRec rec = ArbeitList[i];
    if (rec.Folgekennung() == 1)
      std::memcpy(rec.Folgewert(), ArbeitList[i - 1].Folgewert(), ArbeitLayout::FolgewertSize);
  }
}

void TOSchlaege::cleanFlurRecords(std::size_t from) {
  const bool detail = ctx_.log.detailEnabled();
  const auto detailLine = [&](const char* prefix, ConstFlurRec r) {
    char typ[16];
    std::snprintf(typ, sizeof typ, "%2d", r.Typ());
    const char sep = ctx_.decimalSeparator;
    ctx_.log.LogDetail(std::string(prefix) +
                       " Flur einlesen  G:" + formatFixed(r.Gesamtflaeche(), 8, 4, sep) +
                       "  N:" + formatFixed(r.Teilflaeche(), 8, 4, sep) + " T: " + typ +
                       " L:" + formatFixed(r.FlaecheL(), 8, 4, sep));
  };
  for (std::size_t i = from; i < FlurList.size(); ++i) {
    TFlurRec rec = FlurList[i];
    if (detail) detailLine("a", ConstFlurRec(rec.bytes()));
    std::uint8_t* zusatz = rec.bytes() + FlurLayout::Zusatztext;
    if (zusatz[0] > FlurLayout::ZusatztextChars) zusatz[0] = 0;
    for (int k = 1; k <= FlurLayout::ZusatztextChars; ++k)
      if (zusatz[k] < 32 || zusatz[k] > 123) zusatz[k] = 0;
    const bool typValid = rec.Typ() >= 1 && rec.Typ() <= 14 &&
                          (rec.Gesamtflaeche() - rec.Teilflaeche()) - rec.FlaecheL() >= 0.0L;
    if (!typValid) {
      rec.setTyp(0);
      std::memset(rec.bytes() + FlurLayout::FlaecheL, 0, 6);
    }
    if (detail) detailLine("b", ConstFlurRec(rec.bytes()));
  }
}

std::int32_t TOSchlaege::LoadYear(std::uint16_t year) {
  FieldDataState& st = ctx_.state;
  ctx_.log.LogCall(W("Schlagliste einlesen ") + yearText(year));
  ctx_.ui.setCursor(CursorShape::Busy);
  SchlagList.clear();
  ArbeitList.clear();
  FlurList.clear();
  UnreadFiles.clear();
  ReadWhole = true;
  completeInterruptedSave();

  // Only a name that is not there at all is a missing file; anything else of that name is
  // opened, and told when it cannot be read.
  const std::string schlagName = SchlagFileName(year);
  const std::string schlagPath = st.DataPath + schlagName;
  ctx_.log.LogIO("Datei einlesen " + shown(schlagPath));
  if (!nameExists(schlagPath)) {
    ctx_.log.LogError("Datei " + shown(schlagPath) + " konnte nicht gefunden werden");
    ctx_.ui.setCursor(CursorShape::Default);
    return 1;
  }
  // The year is set once the file is open; an open failure leaves the old one.
  const std::int32_t previousYear = Erntejahr;
  Erntejahr = year;
  const ReadOutcome schlag = readFile(SchlagList, schlagName);
  if (schlag == ReadOutcome::OpenFailed) Erntejahr = previousYear;
  for (std::size_t i = 0; i < SchlagList.size(); ++i) {
    TSchlagRec rec = SchlagList[i];
    rec.setErntejahr(year);
    if (rec.BetrSchlagNr() == 0) rec.setBetrSchlagNr(static_cast<std::uint16_t>(rec.SchlagIndex()));
  }
  if (schlag != ReadOutcome::Read) {
    ctx_.ui.setCursor(CursorShape::Default);
    return 1;
  }

  const std::string arbeitName = ArbeitFileName(year);
  const std::string arbeitPath = st.DataPath + arbeitName;
  ctx_.log.LogIO("Datei einlesen " + shown(arbeitPath));
  if (!nameExists(arbeitPath)) {
    ctx_.log.LogError("Datei " + shown(arbeitPath) + " konnte nicht gefunden werden");
  } else {
    readFile(ArbeitList, arbeitName);
    for (std::size_t i = 0; i < ArbeitList.size(); ++i) ArbeitList[i].setMerker(0);
    inheritFolgewerte();
  }

  const std::string flurName = FlurFileName(year);
  const std::string flurPath = st.DataPath + flurName;
  if (!nameExists(flurPath)) {
    ctx_.log.LogError("Datei " + shown(flurPath) + " konnte nicht gefunden werden");
  } else {
    ctx_.log.LogIO("Datei einlesen " + shown(flurPath));
    readFile(FlurList, flurName, [this](std::size_t from) { cleanFlurRecords(from); });
  }

  ctx_.ui.setCursor(CursorShape::Arrow);
  // Checked against files that could not be read, every field would lack its parcels and every
  // unread field's records would look orphaned: the checks wait for a load that reads them all.
  if (st.CheckOnLoad && UnreadFiles.empty()) runChecks();
  return 0;
}

void TOSchlaege::runChecks() {
  ctx_.log.LogAblauf(W("Prüfung der Datenkonsistenz"));
  if (ctx_.state.FlurCheckEnabled) CheckFlurAreas();
  // Saved back, data with a lost partial record would lose it in the folder as well.
  if (!CheckConsistency() && ReadWhole) {
    // A preview asks as usual but saves nothing.
    if (ctx_.ui.messageBox(BoxKind::Confirmation, W("Korrigierte Daten sofort abspeichern?"),
                           BoxButtons::YesNo, 0) == BoxResult::Yes &&
        !ctx_.state.Preview)
      SaveYear();
  }
  ctx_.state.CheckOnLoad = false;
}
