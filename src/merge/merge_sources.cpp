// The merge's sources: checked, read straight into the target's lists and taken over.
#include <algorithm>
#include <optional>
#include <utility>

#include "file_error.h"
#include "file_services.h"
#include "folder_history.h"
#include "lease_file.h"
#include "load_texts.h"
#include "merge_stages.h"
#include "repeated_numbers.h"
#include "text.h"

namespace {

std::optional<Text> missingFolder(const MergeInput& in) {
  if (in.folder1.empty()) return Text("Für Quelle 1 ist kein Ordner angegeben.");
  if (in.folder2.empty()) return Text("Für Quelle 2 ist kein Ordner angegeben.");
  if (in.target.empty()) return Text("Für das Ziel ist kein Ordner angegeben.");
  return std::nullopt;
}

// Number of whole records in a year file of a folder, 0 when there is none.
std::size_t recordsIn(const DataFolder& folder, const FolderNames& names, const std::string& name,
                      std::size_t size) {
  try {
    const std::string path = folder.file(names.find(name));
    return fileExists(path) ? static_cast<std::size_t>(fileSize(path) / size) : 0;
  } catch (const FileError&) {
    return 0;
  }
}

}  // namespace

// Folders first: a source folder that is not there is the reason there is no year to choose.
std::optional<MergeStop> MergeRun::refusedFolders() {
  if (const auto missing = missingFolder(in_)) {
    box(BoxKind::Error, *missing);
    return MergeStop::NoFolder;
  }
  for (const auto& [folder, which] : {std::pair{&in_.folder1, '1'}, {&in_.folder2, '2'}}) {
    if (folderExists(*folder)) continue;
    // Told as what it is, not as a source without data.
    box(BoxKind::Error, folderMissingText(*folder, Text("Quelle ") + which));
    return MergeStop::MissingSource;
  }
  return sameFolders();
}

// Merged with itself, every field of the folder would be there twice; merged into a source, the
// source's own data would be replaced by the merge and each further run would add the other
// source again. A target that is not there yet is no source.
std::optional<MergeStop> MergeRun::sameFolders() {
  // A generation of a history is ours alone: read as a source, corrections would be saved into
  // it; written as a target, it would no longer be what it keeps.
  for (const std::string* folder : {&in_.folder1, &in_.folder2, &in_.target}) {
    if (!insideHistory(*folder)) continue;
    box(BoxKind::Error, "Der Ordner " + pathText(*folder) +
                            " gehört zum Verlauf eines Datenordners; einen früheren Stand holt "
                            "\"schlagmerge-cli restore\" zurück.");
    return MergeStop::InHistory;
  }
  const auto one = fileIdentity(in_.folder1), two = fileIdentity(in_.folder2),
             target = fileIdentity(in_.target);
  if (one && one == two) {
    box(BoxKind::Error, "Quelle 1 und Quelle 2 sind derselbe Ordner.");
    return MergeStop::SameSources;
  }
  if (!target || (target != one && target != two)) return std::nullopt;
  const bool first = target == one;
  box(BoxKind::Error,
      "Der Zielordner ist derselbe Ordner wie Quelle " + Text(first ? "1" : "2") + ".");
  return first ? MergeStop::TargetIsSource1 : MergeStop::TargetIsSource2;
}

// Both sources' field records are read straight into the target's list: it is sized once for
// both, source 1 fills its front and source 2 the room behind, and the target then takes the
// records over in place. A file that grew meanwhile simply makes its list move out and be copied
// over. The work and parcel records stay in the sources' files until the target's save passes
// them on.
void MergeRun::prepareTarget() {
  Quelle1Data.streamRecordFiles();
  Quelle2Data.streamRecordFiles();
  Quelle1Data.onlyReads();
  Quelle2Data.onlyReads();
  const DataFolder& folder1 = Quelle1Data.folder();
  const DataFolder& folder2 = Quelle2Data.folder();
  const FolderNames names1 = FolderNames::listIfPossible(folder1.path());
  const FolderNames names2 = FolderNames::listIfPossible(folder2.path());
  const auto both = [&](const std::string& name, std::size_t size) {
    return std::pair{recordsIn(folder1, names1, name, size),
                     recordsIn(folder2, names2, name, size)};
  };
  const auto [schlag1, schlag2] = both(SchlagFileName(year_), SchlagLayout::Size);
  YearData& ziel = ZielData.data;
  ziel.SchlagList.reserve(schlag1 + schlag2);
  Quelle1Data.data.SchlagList = SchlagRecordList(ziel.SchlagList.lendTail(schlag1));
  source2Fields_ = schlag2;
}

void MergeRun::lendTargetToSource2() {
  YearData& ziel = ZielData.data;
  Quelle2Data.data.SchlagList = SchlagRecordList(ziel.SchlagList.lendTail(source2Fields_));
}

bool MergeRun::readSource(TOSchlaege& source, const std::string& folder, const char* which) {
  // The lease file is read while the folder is held, so that it belongs to the same save as the
  // year's files.
  leaseRead_.reset();
  const auto readLeases = [&] {
    leaseRead_ = readLeaseFile(source.folder(), source.lastLoad().names, verpaechList_);
  };
  // A field file that could not be read through (not closed) leaves the source incomplete.
  const bool read = source.LoadYear(year_, readLeases) == 0;
  for (const Text& line :
       earlierSaveLines(source.lastLoad().earlierRun, "in Quelle " + Text::fromCp1252(which)))
    line_(line);
  for (const CutOffTail& c : source.lastLoad().cutOff) tellCutOff(c.path, c.bytes, c.recordSize);
  // Held by another run, or with a file that could not be read, the source ends the run before
  // anything is written: merged without it, the target would silently lack its records.
  if (const std::optional<Text> refusal = source.lastLoad().refusal(folder)) {
    box(BoxKind::Error, *refusal);
    return false;
  }
  if (read && !source.data.SchlagList.empty()) return true;
  box(BoxKind::Information, noYearDataText("Quelle " + Text::fromCp1252(which), year_));
  return false;
}

// Read with the source's year files; told after its fields.
bool MergeRun::readLeases() {
  const LeaseReadResult r = leaseRead_.value_or(LeaseReadResult{});
  leaseRead_.reset();
  // Merged without it, the target would silently lack that source's leases.
  if (r.failed) {
    run_.log().LogError(pathText(r.path) + " " + r.error);
    box(BoxKind::Error, unreadableText(r.path, r.error));
  }
  if (r.cutOffBytes > 0) tellCutOff(r.path, r.cutOffBytes, kVerpaechRecSize);
  return !r.failed;
}

// The target takes a source file's whole records only: a part of a record could stand only at
// the end of a file, and in the merged file it would sit before the records that follow it and
// shift every one of them. The source keeps the bytes, and nothing the run writes changes that
// (corrections are not saved from a file read in part).
void MergeRun::tellCutOff(const std::string& path, std::uint64_t bytes, std::size_t recordSize) {
  const Text line = cutOffText(path, bytes, recordSize);
  run_.log().LogError(line);
  line_(line);
  cutOffBytes_ += bytes;
}

void MergeRun::takeSource1() {
  SchlagRecordList& fields = Quelle1Data.data.SchlagList;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    line_("Schlag " + fields[i].Schlagname() + Text(" in neuen Datensatz übernommen"));
    if (fields[i].SchlagIndex() > offset_) offset_ = fields[i].SchlagIndex();
    largestIndex1_ = std::max<long>(largestIndex1_, fields[i].SchlagIndex());
  }
  // Source 1's records go into the target unchanged and are not looked at again, so the target
  // takes them over where they are instead of copying them.
  const auto take = [](RecordList& target, RecordList& source) {
    if (!target.takeLent(source)) target = std::move(source);
  };
  take(ZielData.data.SchlagList, Quelle1Data.data.SchlagList);
  ZielData.data.ArbeitStream.append(std::move(Quelle1Data.data.ArbeitStream));
  ZielData.data.FlurStream.append(std::move(Quelle1Data.data.FlurStream));
}

// The offset puts source 2 behind source 1 as long as source 2's indices start at 1 or above.
// An index of 0 or below would land on one of source 1's (two fields under one key, which the
// next check takes for duplicates), so the offset is raised just enough for source 2's smallest
// index to follow source 1's largest.
void MergeRun::keepSourcesApart() {
  const SchlagRecordList& fields = Quelle2Data.data.SchlagList;
  long smallest = 32767;
  for (std::size_t i = 0; i < fields.size(); ++i)
    smallest = std::min<long>(smallest, fields[i].SchlagIndex());
  offset_ = std::max(offset_, largestIndex1_ - smallest + 1);
}

// Whether every record of source 2 still fits its index field after the shift.
bool MergeRun::source2Fits() {
  keepSourcesApart();
  const YearData& source = Quelle2Data.data;
  // The load noted each file's largest index.
  const auto largest = [](const StreamedRecords& stream) {
    long index = -65536;
    for (const StreamedPiece& piece : stream.pieces)
      if (piece.records > 0) index = std::max(index, piece.largestIndex);
    return index;
  };
  const auto fits = [&] {
    for (std::size_t i = 0; i < source.SchlagList.size(); ++i)
      if (source.SchlagList[i].SchlagIndex() + offset_ > 32767) return false;
    return largest(source.FlurStream) + offset_ <= 32767 &&
           largest(source.ArbeitStream) + offset_ <= 65535;
  };
  if (fits()) return true;
  box(BoxKind::Error, "Die Schlagindizes von Quelle 2 passen nach der Verschiebung um " +
                          num(offset_) + Text(" nicht in den gültigen Bereich."));
  return false;
}

void MergeRun::takeSource2() {
  const auto shift16 = [this](long v) { return static_cast<std::int16_t>(v + offset_); };
  const auto take = [](RecordList& target, RecordList& source) {
    if (!target.takeLent(source)) target.append(source.data(), source.size());
  };
  YearData& ziel = ZielData.data;
  YearData& quelle2 = Quelle2Data.data;
  SchlagRecordList& fields = ziel.SchlagList;
  const std::size_t firstField = fields.size();
  take(fields, quelle2.SchlagList);
  for (std::size_t i = firstField; i < fields.size(); ++i) {
    TSchlagRec rec = fields[i];
    const long oldIndex = rec.SchlagIndex();
    rec.setSchlagIndex(shift16(oldIndex));
    line_("Schlag " + rec.Schlagname() + "/" + num(rec.Teil()) +
          Text("in neuen Datensatz übernommen"));
    line_("  interner Schlagindex des Schlages von " + num(oldIndex) + " auf " +
          num(oldIndex + offset_) + Text(" geändert"));
  }
  // The work and parcel records are shifted as they pass into the target's files.
  for (StreamedRecords* stream : {&quelle2.ArbeitStream, &quelle2.FlurStream})
    for (StreamedPiece& piece : stream->pieces) piece.shift = offset_;
  ziel.ArbeitStream.append(std::move(quelle2.ArbeitStream));
  ziel.FlurStream.append(std::move(quelle2.FlurStream));
}

// One line per pair floods the protocol when many fields share a number (20,000 fields give
// 200 million pairs): the first ones are listed, the rest counted in one line.
void MergeRun::reportRepeatedNumbers() {
  constexpr std::size_t kListedPairs = 1000;
  const std::uint64_t more =
      forEachRepeatedNumber(ZielData.data.SchlagList, kListedPairs, [this](std::uint16_t number) {
        line_("!!! Die betriebliche Schlagnummer " + num(number) + " wurde mehrfach vergeben !!!");
      });
  if (more > 0)
    line_(Text("!!! Weitere Paare mit mehrfach vergebener betrieblicher Schlagnummer, nicht "
               "einzeln aufgeführt: ") +
          num(static_cast<long long>(more)) + " !!!");
}
