#include "TOSchlaege.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "cp1252.h"
#include "file_error.h"
#include "file_services.h"
#include "program_info.h"
#include "record_file.h"

namespace {
std::string yearText(std::int32_t year) {
  return std::to_string(year);
}
// Paths are native (UTF-8); texts for the log and the boxes are Windows-1252.
std::string shown(const std::string& path) {
  return utf8ToCp1252(path);
}
}  // namespace

TOSchlaege::ReadOutcome TOSchlaege::readFile(RecordList& list, const std::string& name) {
  const std::string path = ctx_.state.DataPath + name;
  std::unique_ptr<RecordReader> file;
  try {
    file = std::make_unique<RecordReader>(path, list.recordSize());
  } catch (const FileError& e) {
    ctx_.log.LogError(shown(path) + " " + e.what());
    // A work or parcel file that is there but cannot be opened would otherwise drop its
    // records without a word to the user; it is told like a failed read.
    if (&list != &SchlagList)
      ctx_.ui.messageBox(BoxKind::Error, W("Fehler beim Lesen der Datei ") + name, BoxButtons::Ok,
                         0);
    return ReadOutcome::OpenFailed;
  }
  try {
    const std::size_t whole = static_cast<std::size_t>(file->wholeRecords());
    list.reserve(whole);
    std::uint8_t* dst = list.appendUninitialised(whole);
    std::size_t got = 0;
    try {
      got = file->readMany(dst, whole);
    } catch (...) {
      list.truncate(list.size() - whole + static_cast<std::size_t>(file->recordsDone()));
      throw;
    }
    list.truncate(list.size() - whole + got);
    // A partial record at the end is a short read, as for any other record.
    if (!file->atEnd()) {
      std::vector<std::uint8_t> rest(list.recordSize());
      file->read(rest.data());
    }
  } catch (const FileError& e) {
    ctx_.ui.messageBox(BoxKind::Error, W("Fehler beim Lesen der Datei ") + name, BoxButtons::Ok, 0);
    ctx_.log.LogError(name + " : " + e.what());
  }
  try {
    file->close();
  } catch (const FileError& e) {
    ctx_.log.LogError(shown(path) + " " + e.what());
    return ReadOutcome::CloseFailed;
  }
  return ReadOutcome::Read;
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

  const std::string schlagName = SchlagFileName(year);
  const std::string schlagPath = st.DataPath + schlagName;
  ctx_.log.LogIO("Datei einlesen " + shown(schlagPath));
  if (!fileExists(schlagPath)) {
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
  if (!fileExists(arbeitPath)) {
    ctx_.log.LogError("Datei " + shown(arbeitPath) + " konnte nicht gefunden werden");
  } else {
    readFile(ArbeitList, arbeitName);
    for (std::size_t i = 0; i < ArbeitList.size(); ++i) ArbeitList[i].setMerker(0);
    inheritFolgewerte();
  }

  const std::string flurName = FlurFileName(year);
  const std::string flurPath = st.DataPath + flurName;
  if (!fileExists(flurPath)) {
    ctx_.log.LogError("Datei " + shown(flurPath) + " konnte nicht gefunden werden");
  } else {
    ctx_.log.LogIO("Datei einlesen " + shown(flurPath));
    readFile(FlurList, flurName);
    cleanFlurRecords(0);
  }

  ctx_.ui.setCursor(CursorShape::Arrow);

  if (st.CheckOnLoad) {
    ctx_.log.LogAblauf(W("Prüfung der Datenkonsistenz"));
    if (st.FlurCheckEnabled) CheckFlurAreas();
    if (!CheckConsistency()) {
      if (ctx_.ui.messageBox(BoxKind::Confirmation, W("Korrigierte Daten sofort abspeichern?"),
                             BoxButtons::YesNo, 0) == BoxResult::Yes)
        SaveYear();
    }
    st.CheckOnLoad = false;
  }
  return 0;
}

bool TOSchlaege::writeFile(const RecordList& list, const std::string& name,
                           const std::string& errorPrefix) {
  try {
    writeFileAtomically(ctx_.state.DataPath + name, list.data(), list.byteSize());
    return true;
  } catch (const FileError& e) {
    ctx_.log.LogError(errorPrefix + yearText(Erntejahr) + " : " + e.what());
    SaveFailures.push_back(name);
    return false;
  }
}

bool TOSchlaege::SaveYear() {
  FieldDataState& st = ctx_.state;
  const std::string y = yearText(Erntejahr);
  SaveFailures.clear();
  ctx_.log.LogCall("Schlagliste " + y + " speichern");
  const std::string schlagName = SchlagFileName(year());
  const std::string schlagPath = st.DataPath + schlagName;
  MakeBackup(schlagPath);
  if (SchlagList.empty()) {
    if (!fileExists(schlagPath)) return true;
    try {
      deleteFile(schlagPath);
      return true;
    } catch (const FileError& e) {
      // The empty list is then written as an empty field file below.
      ctx_.log.LogError(W("Schlagliste löschen ") + e.what());
    }
  }
  ctx_.ui.setCursor(CursorShape::Busy);
  ctx_.log.LogIO("Speichern" + shown(schlagPath));
  const bool failed = !writeFile(SchlagList, schlagName, "Schlag speichern EJ ");

  const std::string arbeitName = ArbeitFileName(year());
  MakeBackup(st.DataPath + arbeitName);
  if (!failed && !ArbeitList.empty()) {
    ctx_.log.LogIO("Speichern" + shown(st.DataPath + arbeitName));
    writeFile(ArbeitList, arbeitName, "Arbeitsdaten speichern EJ ");
  }
  SaveFlur();
  if (failed) {
    ctx_.ui.messageBox(BoxKind::Error, "Schlagdaten konnten nicht gespeichert werden!",
                       BoxButtons::Ok, 0);
    ctx_.log.LogError("Schlagdaten " + y + " konnten nicht gespeichert werden!");
  }
  SaveError = failed;
  ctx_.ui.setCursor(CursorShape::Arrow);
  return !failed;
}

void TOSchlaege::SaveFlur() {
  ctx_.log.LogCall("FlurDaten speichern");
  if (FlurList.empty()) return;
  const std::string flurName = FlurFileName(year());
  const std::string flurPath = ctx_.state.DataPath + flurName;
  MakeBackup(flurPath);
  ctx_.log.LogIO("Speichern" + shown(flurPath));
  writeFile(FlurList, flurName, "Flurdaten speichern EJ ");
}

void TOSchlaege::MakeBackup(const std::string& file) {
  FieldDataState& st = ctx_.state;
  try {
    if (!fileExists(file) || !st.BackupEnabled) return;
    if (st.BackedUpFiles.contains(file)) return;
    const std::string backup = replaceExtension(file, ".bak");
    ctx_.log.LogIO(W("Löschen von ") + shown(backup) + " File");
    if (fileExists(backup)) {
      try {
        deleteFile(backup);
      } catch (const FileError&) {
        // Not checked: the copy below replaces the file anyway.
      }
    }
    ctx_.log.LogIO("Anlegen von " + shown(backup) + " File");
    try {
      copyFile(file, backup);
      st.BackedUpFiles.add(file);
    } catch (const FileError&) {
      ctx_.ui.messageBox(BoxKind::Error,
                         "Bak Datei von " + shown(file) + " konnte nicht angelegt werden.",
                         BoxButtons::Ok, 0);
    }
  } catch (const std::exception& e) {
    ctx_.log.LogError("Bak-Datei anlegen " + std::string(e.what()));
  }
}
