#include "merge_run.h"

#include <array>
#include <optional>
#include <utility>

#include "cp1252.h"
#include "file_error.h"
#include "file_services.h"
#include "folder_transaction.h"
#include "lease_file.h"
#include "repeated_numbers.h"

namespace {

std::string num(long long v) {
  return std::to_string(v);
}

std::optional<std::string> missingFolder(const MergeInput& in) {
  if (in.folder1.empty()) return W("Für Quelle 1 ist kein Ordner angegeben.");
  if (in.folder2.empty()) return W("Für Quelle 2 ist kein Ordner angegeben.");
  if (in.target.empty()) return W("Für das Ziel ist kein Ordner angegeben.");
  return std::nullopt;
}

// Whether every record of source 2 still fits its index field after the shift.
bool indicesFitAfterShift(const TOSchlaege& source, long offset) {
  for (std::size_t i = 0; i < source.SchlagList.size(); ++i)
    if (source.SchlagList[i].SchlagIndex() + offset > 32767) return false;
  for (std::size_t i = 0; i < source.FlurList.size(); ++i)
    if (source.FlurList[i].SchlagIndex() + offset > 32767) return false;
  for (std::size_t i = 0; i < source.ArbeitList.size(); ++i)
    if (source.ArbeitList[i].SchlagIndex() + offset > 65535) return false;
  return true;
}

class MergeRun {
 public:
  MergeRun(ProgramRun& run, const MergeInput& in, const ProtocolSink& protocol)
      : run_(run),
        in_(in),
        line_(protocol),
        quelle1_(run.storeContext()),
        quelle2_(run.storeContext()),
        ziel_(run.storeContext()) {}

  MergeResult execute();
  int year() const { return year_; }

 private:
  BoxResult box(BoxKind kind, const std::string& text, BoxButtons buttons = BoxButtons::Ok) {
    return run_.ui().messageBox(kind, text, buttons, 0);
  }
  void setDataPath(const std::string& folder) {
    run_.fieldData().DataPath = dataPathFromFolder(folder);
  }
  bool readLeases();
  void tellUnreadable(const std::string& path, const std::string& reason);
  void takeSource1();
  void prepareTarget(std::uint16_t year);
  void lendTargetToSource2();
  void takeSource2();
  void reportRepeatedNumbers();
  SaveOutcome writeTarget();
  void emptyStaleFile(const std::string& name, FolderWrites& tx);
  bool unreadable(const TOSchlaege& source);
  bool sameSources();
  void createTarget();

  ProgramRun& run_;
  const MergeInput& in_;
  const ProtocolSink& line_;
  TOSchlaege quelle1_, quelle2_, ziel_;
  std::array<std::size_t, 3> source2Room_{};
  RecordList verpaechList_{kVerpaechRecSize};
  long offset_ = 0;
  int year_ = 0;
};

// A file that is there but could not be read ends the run before anything is written: merged
// without it, the target would silently lack that source's records.
void MergeRun::tellUnreadable(const std::string& path, const std::string& reason) {
  box(BoxKind::Error, unreadableText(path, reason));
}

bool MergeRun::unreadable(const TOSchlaege& source) {
  if (source.UnreadFiles.empty()) return false;
  tellUnreadable(source.UnreadFiles.front().path, source.UnreadFiles.front().reason);
  return true;
}

bool MergeRun::readLeases() {
  const std::string& dataPath = run_.fieldData().DataPath;
  const LeaseReadResult r = readLeaseFile(dataPath, verpaechList_);
  if (r.failed) {
    run_.log().LogError(utf8ToCp1252(dataPath + kLeaseFileName) + " " + r.error);
    tellUnreadable(dataPath + kLeaseFileName, r.error);
  }
  return !r.failed;
}

// Merged with itself, every field of the folder would be there twice.
bool MergeRun::sameSources() {
  const auto one = fileIdentity(in_.folder1), two = fileIdentity(in_.folder2);
  if (!one || !two || !(*one == *two)) return false;
  box(BoxKind::Error, "Quelle 1 und Quelle 2 sind derselbe Ordner.");
  return true;
}

void MergeRun::takeSource1() {
  SchlagRecordList& fields = quelle1_.SchlagList;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    line_("Schlag " + fields[i].Schlagname() + W(" in neuen Datensatz übernommen"));
    if (fields[i].SchlagIndex() > offset_) offset_ = fields[i].SchlagIndex();
  }
  // Source 1's records go into the target unchanged and are not looked at again, so the target
  // takes them over where they are instead of copying them.
  const auto take = [](RecordList& target, RecordList& source) {
    if (!target.takeLent(source)) target = std::move(source);
  };
  take(ziel_.SchlagList, quelle1_.SchlagList);
  take(ziel_.ArbeitList, quelle1_.ArbeitList);
  take(ziel_.FlurList, quelle1_.FlurList);
}

// Number of whole records in a year file of a folder, 0 when there is none.
std::size_t recordsIn(const std::string& dataPath, const std::string& name, std::size_t size) {
  const std::string path = dataPath + name;
  try {
    return fileExists(path) ? static_cast<std::size_t>(fileSize(path) / size) : 0;
  } catch (const FileError&) {
    return 0;
  }
}

// Both sources are read straight into the target's lists: each list is sized once for both,
// source 1 fills its front and source 2 the room behind, and the target then takes the records
// over in place. A file that grew meanwhile simply makes its list move out and be copied over.
void MergeRun::prepareTarget(std::uint16_t year) {
  const std::string path1 = dataPathFromFolder(in_.folder1),
                    path2 = dataPathFromFolder(in_.folder2);
  const auto both = [&](const std::string& name, std::size_t size) {
    return std::pair{recordsIn(path1, name, size), recordsIn(path2, name, size)};
  };
  const auto [schlag1, schlag2] = both(SchlagFileName(year), SchlagLayout::Size);
  const auto [arbeit1, arbeit2] = both(ArbeitFileName(year), ArbeitLayout::Size);
  const auto [flur1, flur2] = both(FlurFileName(year), FlurLayout::Size);
  ziel_.SchlagList.reserve(schlag1 + schlag2);
  ziel_.ArbeitList.reserve(arbeit1 + arbeit2);
  ziel_.FlurList.reserve(flur1 + flur2);
  quelle1_.SchlagList = SchlagRecordList(ziel_.SchlagList.lendTail(schlag1));
  quelle1_.ArbeitList = ArbeitRecordList(ziel_.ArbeitList.lendTail(arbeit1));
  quelle1_.FlurList = FlurRecordList(ziel_.FlurList.lendTail(flur1));
  source2Room_ = {schlag2, arbeit2, flur2};
}

void MergeRun::lendTargetToSource2() {
  quelle2_.SchlagList = SchlagRecordList(ziel_.SchlagList.lendTail(source2Room_[0]));
  quelle2_.ArbeitList = ArbeitRecordList(ziel_.ArbeitList.lendTail(source2Room_[1]));
  quelle2_.FlurList = FlurRecordList(ziel_.FlurList.lendTail(source2Room_[2]));
}

void MergeRun::takeSource2() {
  const auto shift16 = [this](long v) { return static_cast<std::int16_t>(v + offset_); };
  const auto take = [](RecordList& target, RecordList& source) {
    if (!target.takeLent(source)) target.append(source.data(), source.size());
  };
  SchlagRecordList& fields = ziel_.SchlagList;
  const std::size_t firstField = fields.size();
  take(fields, quelle2_.SchlagList);
  for (std::size_t i = firstField; i < fields.size(); ++i) {
    TSchlagRec rec = fields[i];
    const long oldIndex = rec.SchlagIndex();
    rec.setSchlagIndex(shift16(oldIndex));
    line_("Schlag " + rec.Schlagname() + "/" + num(rec.Teil()) +
          W("in neuen Datensatz übernommen"));
    line_("  interner Schlagindex des Schlages von " + num(oldIndex) + " auf " +
          num(oldIndex + offset_) + W(" geändert"));
  }
  ArbeitRecordList& work = ziel_.ArbeitList;
  const std::size_t firstWork = work.size();
  take(work, quelle2_.ArbeitList);
  for (std::size_t i = firstWork; i < work.size(); ++i)
    work[i].setSchlagIndex(static_cast<std::uint16_t>(work[i].SchlagIndex() + offset_));
  FlurRecordList& parts = ziel_.FlurList;
  const std::size_t firstPart = parts.size();
  take(parts, quelle2_.FlurList);
  for (std::size_t i = firstPart; i < parts.size(); ++i)
    parts[i].setSchlagIndex(shift16(parts[i].SchlagIndex()));
}

void MergeRun::reportRepeatedNumbers() {
  forEachRepeatedNumber(ziel_.SchlagList, [this](std::uint16_t number) {
    line_("!!! Die betriebliche Schlagnummer " + num(number) + " wurde mehrfach vergeben !!!");
  });
}

void MergeRun::emptyStaleFile(const std::string& name, FolderWrites& tx) {
  const std::string path = run_.fieldData().DataPath + name;
  if (!nameExists(path)) return;
  ziel_.MakeBackup(path, tx);
  ziel_.stageWrite(tx, name, RecordList(1), utf8ToCp1252(path) + " ");
}

// The year's files, the emptied stale files and the lease file go into the target as one
// transaction.
SaveOutcome MergeRun::writeTarget() {
  const std::string dataPath = run_.fieldData().DataPath;
  return ziel_.SaveYear([&](FolderWrites& tx) {
    // SaveYear leaves a year file alone when its list is empty. Beside the merged field file, an
    // old work or parcel file of the target would hand its records to the wrong fields.
    const auto year = static_cast<std::uint16_t>(ziel_.Erntejahr);
    if (ziel_.ArbeitList.empty()) emptyStaleFile(ArbeitFileName(year), tx);
    if (ziel_.FlurList.empty()) emptyStaleFile(FlurFileName(year), tx);
    // The lease file belongs to no year: without a copy, the target's own leases would be gone.
    ziel_.MakeBackup(dataPath + kLeaseFileName, tx);
    ziel_.stageWrite(tx, kLeaseFileName, verpaechList_,
                     utf8ToCp1252(dataPath + kLeaseFileName) + " ");
  });
}

MergeResult MergeRun::execute() {
  // Folders first: a source folder that is not there is the reason there is no year to choose.
  if (const auto missing = missingFolder(in_)) {
    box(BoxKind::Error, *missing);
    return {MergeEnd::Refused};
  }
  for (const auto& [folder, which] : {std::pair{&in_.folder1, "1"}, {&in_.folder2, "2"}}) {
    if (folderExists(*folder)) continue;
    // Told as what it is, not as a source without data.
    box(BoxKind::Error,
        "Der Ordner " + utf8ToCp1252(*folder) + " (Quelle " + which + ") ist nicht vorhanden.");
    return {MergeEnd::Refused};
  }
  if (sameSources()) return {MergeEnd::Refused};
  if (!in_.year) {
    box(BoxKind::Error, W("Eine Jahreseingabe fehlt oder es stehen keine Daten zur Verfügung"));
    return {MergeEnd::Refused};
  }
  year_ = *in_.year;
  const auto loadYear = static_cast<std::uint16_t>(year_);
  prepareTarget(loadYear);
  line_(W("Schläge zusammenführen vom Erntejahr ") + num(year_));

  setDataPath(in_.folder1);
  // A field file that could not be read through (not closed) leaves the source incomplete.
  const bool read1 = quelle1_.LoadYear(loadYear) == 0;
  if (unreadable(quelle1_)) return {MergeEnd::Refused};
  if (!read1 || quelle1_.SchlagList.empty()) {
    box(BoxKind::Information,
        "In Quelle 1 sind keine Daten zum Jahr " + num(year_) + " vorhanden.");
    return {MergeEnd::Refused};
  }
  line_("Aus Quelle1 " + num(static_cast<long long>(quelle1_.SchlagList.size())) +
        W(" Schläge gelesen"));
  takeSource1();
  if (!readLeases()) return {MergeEnd::Refused};
  line_(W("  größter Indexwert = ") + num(offset_));

  setDataPath(in_.folder2);
  lendTargetToSource2();
  const bool read2 = quelle2_.LoadYear(loadYear) == 0;
  if (unreadable(quelle2_)) return {MergeEnd::Refused};
  if (!read2 || quelle2_.SchlagList.empty()) {
    box(BoxKind::Information,
        "In Quelle 2 sind keine Daten zum Jahr " + num(year_) + " vorhanden.");
    return {MergeEnd::Refused};
  }
  line_("Aus Quelle2 " + num(static_cast<long long>(quelle2_.SchlagList.size())) +
        " Schlaege gelesen");
  if (!indicesFitAfterShift(quelle2_, offset_)) {
    box(BoxKind::Error, "Die Schlagindizes von Quelle 2 passen nach der Verschiebung um " +
                            num(offset_) + W(" nicht in den gültigen Bereich."));
    return {MergeEnd::Refused};
  }
  takeSource2();
  if (!readLeases()) return {MergeEnd::Refused};
  reportRepeatedNumbers();

  setDataPath(in_.target);
  ziel_.Erntejahr = year_;
  const std::string targetField = run_.fieldData().DataPath + SchlagFileName(loadYear);
  if (!folderExists(in_.target)) {
    if (box(BoxKind::Confirmation,
            "Der Zielordner " + utf8ToCp1252(in_.target) + W(" ist nicht vorhanden. Anlegen?"),
            BoxButtons::YesNo) != BoxResult::Yes)
      return {MergeEnd::Refused};
    if (!run_.fieldData().Preview) createTarget();
  } else if (fileExists(targetField) &&
             box(BoxKind::Confirmation,
                 "Schlagdaten zu " + num(year_) +
                     W(" sind bereits im Zielverzeichnis enthalten. Überschreiben?"),
                 BoxButtons::YesNo) != BoxResult::Yes) {
    return {MergeEnd::OverwriteDeclined};
  }

  const MergedCounts counts{ziel_.SchlagList.size(), ziel_.ArbeitList.size(), ziel_.FlurList.size(),
                            verpaechList_.size()};
  const SaveOutcome saved = writeTarget();
  if (run_.fieldData().Preview) {
    MergeResult r{MergeEnd::Written, 0, counts};
    if (!folderExists(in_.target)) r.folderToCreate = in_.target;
    r.preview = saved.preview;
    return r;
  }
  if (saved.completedEarlierRun) line_(W("Unterbrochenes Speichern im Zielordner vervollständigt"));
  switch (saved.end) {
    case SaveOutcome::End::Written:
      line_(W("Zusammengeführte Schlagliste abgespeichert"));
      return {MergeEnd::Written, 0, counts};
    case SaveOutcome::End::Locked:
      return {MergeEnd::Locked};
    case SaveOutcome::End::Failed:
      break;
  }
  line_("!!! Fehler beim Speichern von " + saved.failedFile + " !!!");
  line_("    " + saved.reason);
  line_(saved.completesNextTime ? W("!!! Speichern unterbrochen: der nächste Lauf in diesen "
                                    "Zielordner vervollständigt es !!!")
                                : W("!!! Nichts gespeichert: der Zielordner ist unverändert !!!"));
  return {MergeEnd::SaveFailed};
}

// A target that cannot be made fails the save that follows, which tells it.
void MergeRun::createTarget() {
  try {
    createFolders(in_.target);
  } catch (const FileError& e) {
    run_.log().LogError(utf8ToCp1252(in_.target) + " " + e.what());
  }
}

}  // namespace

MergeResult runMerge(ProgramRun& run, const MergeInput& input, const ProtocolSink& protocol) {
  // The stores and the lease list live in the run object and go on every way out.
  MergeRun merge(run, input, protocol);
  MergeResult result = merge.execute();
  result.year = merge.year();
  return result;
}

std::string unreadableText(const std::string& path, const std::string& reason) {
  return "Die Datei " + utf8ToCp1252(path) + " konnte nicht gelesen werden: " + reason;
}
