#include "year_load.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "file_error.h"
#include "file_services.h"
#include "record_file.h"
#include "text.h"
#include "whole_records.h"

namespace {

// How often a file that changed while it was read is read again before the load gives up on it.
constexpr int kReadAttempts = 3;

enum class ReadOutcome { Read, OpenFailed, ReadFailed, CloseFailed };

class YearReader {
 public:
  YearReader(YearLoad& result, const LoadSource& source, const ReadErrorNotice& notice)
      : result_(result), src_(source), notice_(notice) {}

  // onRecords(from) sees the records read, from position from on, before any read error is told.
  // A file that another program changes while it is read is read again, a few times; the load
  // never takes a mix of two states of it.
  ReadOutcome read(RecordList& list, const std::string& name,
                   const std::function<void(std::size_t)>& onRecords = {});
  // The file's name in the folder, in whatever case it is there; nothing when more names differ
  // from it only in case: such a file is unread, as one that cannot be opened.
  std::optional<std::string> nameOf(const std::string& asked) {
    try {
      return result_.names.find(asked);
    } catch (const NameClash& e) {
      const std::string path = src_.folder.file(asked);
      src_.log.LogError(pathText(path) + " " + e.text());
      result_.unreadFiles.push_back({path, e.text()});
      result_.readWhole = false;
      return std::nullopt;
    }
  }
  // Whether the file is there at all; only a name that is not there is a missing file.
  bool present(const std::string& name) {
    const std::string path = src_.folder.file(name);
    if (nameExists(path)) return true;
    result_.seen[name] = std::nullopt;
    src_.log.LogError("Datei " + pathText(path) + " konnte nicht gefunden werden");
    return false;
  }
  void logReading(const std::string& name) {
    src_.log.LogIO("Datei einlesen " + pathText(src_.folder.file(name)));
  }

 private:
  ReadOutcome readOnce(RecordList& list, const std::string& name,
                       const std::function<void(std::size_t)>& onRecords, bool& unchanged);
  YearLoad& result_;
  const LoadSource& src_;
  const ReadErrorNotice& notice_;
};

ReadOutcome YearReader::read(RecordList& list, const std::string& name,
                             const std::function<void(std::size_t)>& onRecords) {
  const std::size_t before = list.size(), unreadBefore = result_.unreadFiles.size(),
                    cutOffBefore = result_.cutOff.size();
  const bool wholeBefore = result_.readWhole;
  for (int attempt = 1;; ++attempt) {
    bool unchanged = true;
    const ReadOutcome outcome = readOnce(list, name, onRecords, unchanged);
    if (outcome == ReadOutcome::OpenFailed || unchanged) return outcome;
    // What went wrong with the changing file is no longer the point.
    list.truncate(before);
    result_.unreadFiles.resize(unreadBefore);
    result_.cutOff.resize(cutOffBefore);
    result_.readWhole = wholeBefore;
    if (attempt < kReadAttempts) continue;
    const std::string path = src_.folder.file(name);
    const Text reason("Die Datei wurde während des Lesens von einem anderen Programm verändert");
    src_.log.LogError(pathText(path) + " " + reason);
    result_.unreadFiles.push_back({path, reason});
    result_.readWhole = false;
    return ReadOutcome::ReadFailed;
  }
}

ReadOutcome YearReader::readOnce(RecordList& list, const std::string& name,
                                 const std::function<void(std::size_t)>& onRecords,
                                 bool& unchanged) {
  const std::string path = src_.folder.file(name);
  std::unique_ptr<RecordReader> file;
  try {
    file = std::make_unique<RecordReader>(path, list.recordSize());
  } catch (const FileError& e) {
    src_.log.LogError(pathText(path) + " " + e.text());
    result_.unreadFiles.push_back({path, e.text()});
    result_.readWhole = false;
    return ReadOutcome::OpenFailed;
  }
  ReadOutcome outcome = ReadOutcome::Read;
  const std::size_t before = list.size();
  std::optional<Text> error;
  try {
    appendWholeRecords(*file, list);
    // A partial record at the end is a short read, as for any other record; the whole ones
    // before it are the file's.
    if (!file->atEnd()) {
      result_.cutOff.push_back({path, file->fileLength() % list.recordSize(), list.recordSize()});
      try {
        std::vector<std::uint8_t> rest(list.recordSize());
        file->read(rest.data());
      } catch (const FileError& e) {
        error = e.text();
      }
    }
  } catch (const FileError& e) {
    // Failed partway: the file is not read, whatever records came before the failure.
    error = e.text();
    result_.unreadFiles.push_back({path, e.text()});
    outcome = ReadOutcome::ReadFailed;
  }
  // The records that were read are told (and logged) before the error that ended the reading.
  if (onRecords) onRecords(before);
  if (error) {
    if (notice_) notice_(name);
    src_.log.LogError(pathText(name) + " : " + *error);
    result_.readWhole = false;
  }
  try {
    file->close();
  } catch (const FileError& e) {
    src_.log.LogError(pathText(path) + " " + e.text());
    if (outcome == ReadOutcome::Read) outcome = ReadOutcome::CloseFailed;
  }
  unchanged = file->unchangedSinceOpen(path);
  if (unchanged) result_.seen[name] = file->openedStamp();
  return outcome;
}

void prepareSchlaege(SchlagRecordList& list, HarvestYear year) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    TSchlagRec rec = list[i];
    rec.setErntejahr(year);
    if (rec.BetrSchlagNr() == 0) rec.setBetrSchlagNr(static_cast<std::uint16_t>(rec.SchlagIndex()));
  }
}

void prepareArbeiten(ArbeitRecordList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) list[i].setMerker(0);
  for (std::size_t i = 1; i < list.size(); ++i) {
    TArbeitRec rec = list[i];
    if (rec.Folgekennung() == 1)
      std::memcpy(rec.Folgewert(), list[i - 1].Folgewert(), ArbeitLayout::FolgewertSize);
  }
}

void cleanFlurRecords(FlurRecordList& list, std::size_t from, const LoadSource& src) {
  const bool detail = src.log.detailEnabled();
  const auto detailLine = [&](const char* prefix, ConstFlurRec r) {
    char typ[16];
    std::snprintf(typ, sizeof typ, "%2d", r.Typ());
    const char sep = src.decimalSeparator;
    // Digits, blanks and the separator only.
    src.log.LogDetail(Text::fromCp1252(
        std::string(prefix) + " Flur einlesen  G:" + formatFixed(r.Gesamtflaeche(), 8, 4, sep) +
        "  N:" + formatFixed(r.Teilflaeche(), 8, 4, sep) + " T: " + typ +
        " L:" + formatFixed(r.FlaecheL(), 8, 4, sep)));
  };
  for (std::size_t i = from; i < list.size(); ++i) {
    TFlurRec rec = list[i];
    if (detail) detailLine("a", ConstFlurRec(rec.bytes()));
    std::uint8_t* zusatz = rec.bytes() + FlurLayout::Zusatztext;
    if (zusatz[0] > FlurLayout::ZusatztextChars) zusatz[0] = 0;
    for (int k = 1; k <= FlurLayout::ZusatztextChars; ++k)
      if (zusatz[k] < 32 || zusatz[k] > 123) zusatz[k] = 0;
    const bool typValid = rec.Typ() >= 1 && rec.Typ() <= 14 &&
                          (rec.Gesamtflaeche() - rec.Teilflaeche()) - rec.FlaecheL() >= 0.0L;
    if (!typValid) {
      rec.setTyp(0);
      rec.setFlaecheL(0);
    }
    if (detail) detailLine("b", ConstFlurRec(rec.bytes()));
  }
}

}  // namespace

YearLoad loadYearFiles(YearData& data, HarvestYear year, const LoadSource& source,
                       const ReadErrorNotice& notice) {
  YearLoad result;
  result.names = FolderNames::listIfPossible(source.folder.path());
  YearReader reader(result, source, notice);
  data.clearLists();

  const std::optional<std::string> schlagName = reader.nameOf(SchlagFileName(year));
  if (!schlagName) return result;
  reader.logReading(*schlagName);
  if (!reader.present(*schlagName)) return result;
  // The year is set once the file is open; an open failure leaves the old one.
  const HarvestYear previousYear = data.Erntejahr;
  data.Erntejahr = year;
  const ReadOutcome schlag = reader.read(data.SchlagList, *schlagName);
  if (schlag == ReadOutcome::OpenFailed) data.Erntejahr = previousYear;
  prepareSchlaege(data.SchlagList, year);
  if (schlag != ReadOutcome::Read) return result;
  result.fieldFileRead = true;

  if (const std::optional<std::string> arbeitName = reader.nameOf(ArbeitFileName(year))) {
    reader.logReading(*arbeitName);
    if (reader.present(*arbeitName)) {
      reader.read(data.ArbeitList, *arbeitName);
      prepareArbeiten(data.ArbeitList);
    }
  }

  const std::optional<std::string> flurName = reader.nameOf(FlurFileName(year));
  if (flurName && reader.present(*flurName)) {
    reader.logReading(*flurName);
    reader.read(data.FlurList, *flurName,
                [&](std::size_t from) { cleanFlurRecords(data.FlurList, from, source); });
  }
  return result;
}
