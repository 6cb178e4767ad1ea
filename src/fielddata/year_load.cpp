#include "year_load.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "file_error.h"
#include "file_services.h"
#include "growable_memory.h"
#include "record_edits.h"
#include "record_file.h"
#include "record_keys.h"
#include "text.h"
#include "whole_records.h"

namespace {

// How often a file that changed while it was read is read again before the load gives up on it.
constexpr int kReadAttempts = 3;

enum class ReadOutcome { Read, OpenFailed, ReadFailed, CloseFailed };

// Where a file's records go as they are read.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual std::size_t recordSize() const = 0;
  // Takes every whole record of the file; a read that fails partway throws FileError with the
  // records before it taken.
  virtual void takeAll(RecordReader& file) = 0;
  // The records taken are told (and logged), before the error that ended the reading.
  virtual void tell() {}
  // Forgets every record taken: the file is read again.
  virtual void forget() = 0;
  // Takes the file, read through and as it was opened, instead of its closing.
  virtual bool keepsFile() const { return false; }
  virtual void keep(std::unique_ptr<RecordReader>) {}
};

// Into a list; onRecords(from) sees the records read, from position from on.
class ListSink : public RecordSink {
 public:
  ListSink(RecordList& list, const std::function<void(std::size_t)>& onRecords)
      : list_(list), onRecords_(onRecords), start_(list.size()) {}
  std::size_t recordSize() const override { return list_.recordSize(); }
  void takeAll(RecordReader& file) override {
    from_ = list_.size();
    appendWholeRecords(file, list_);
  }
  void tell() override {
    if (onRecords_) onRecords_(from_);
  }
  void forget() override { list_.truncate(start_); }

 private:
  RecordList& list_;
  const std::function<void(std::size_t)>& onRecords_;
  std::size_t start_;
  std::size_t from_ = 0;
};

// Blocks of records, looked at by look(records, count) as they are read and left in the file.
class BlockSink : public RecordSink {
 public:
  using Look = std::function<void(std::uint8_t*, std::size_t)>;
  BlockSink(std::size_t recordSize, Look look, std::function<void()> restart)
      : size_(recordSize), look_(std::move(look)), restart_(std::move(restart)) {}
  std::size_t recordSize() const override { return size_; }
  void takeAll(RecordReader& file) override {
    // No larger than the file: a small file would pay for a large block it never fills.
    constexpr std::size_t kBlockBytes = 4 << 20;
    const std::size_t capacity = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(file.wholeRecords(), 1, kBlockBytes / size_));
    if (capacity > capacity_) {
      block_ = growable::Block(capacity * size_);
      capacity_ = capacity;
    }
    const std::uint64_t start = file.recordsDone();
    try {
      for (;;) {
        const std::size_t got = file.readMany(block_.data(), capacity);
        if (got == 0) break;
        look_(block_.data(), got);
        records += got;
      }
    } catch (const FileError&) {
      const auto got = static_cast<std::size_t>(file.recordsDone() - start - records);
      look_(block_.data(), got);
      records += got;
      throw;
    }
  }
  void forget() override {
    records = 0;
    restart_();
  }
  bool keepsFile() const override { return true; }
  void keep(std::unique_ptr<RecordReader> file) override { file_ = std::move(file); }
  std::uint64_t records = 0;
  std::unique_ptr<RecordReader> file_;

 private:
  std::size_t size_;
  Look look_;
  std::function<void()> restart_;
  growable::Block block_;
  std::size_t capacity_ = 0;
};

class YearReader {
 public:
  YearReader(YearLoad& result, const LoadSource& source, const ReadErrorNotice& notice)
      : result_(result), src_(source), notice_(notice) {}

  // onRecords(from) sees the records read, from position from on, before any read error is told.
  // A file that another program changes while it is read is read again, a few times; the load
  // never takes a mix of two states of it.
  ReadOutcome read(RecordList& list, const std::string& name,
                   const std::function<void(std::size_t)>& onRecords = {}) {
    ListSink sink(list, onRecords);
    return read(sink, name);
  }
  ReadOutcome read(RecordSink& sink, const std::string& name);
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
  ReadOutcome readOnce(RecordSink& sink, const std::string& name, bool& unchanged);
  YearLoad& result_;
  const LoadSource& src_;
  const ReadErrorNotice& notice_;
};

ReadOutcome YearReader::read(RecordSink& sink, const std::string& name) {
  const std::size_t unreadBefore = result_.unreadFiles.size(), cutOffBefore = result_.cutOff.size();
  const bool wholeBefore = result_.readWhole;
  for (int attempt = 1;; ++attempt) {
    bool unchanged = true;
    const ReadOutcome outcome = readOnce(sink, name, unchanged);
    if (outcome == ReadOutcome::OpenFailed || unchanged) return outcome;
    // What went wrong with the changing file is no longer the point.
    sink.forget();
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

ReadOutcome YearReader::readOnce(RecordSink& sink, const std::string& name, bool& unchanged) {
  const std::string path = src_.folder.file(name);
  const std::size_t recordSize = sink.recordSize();
  std::unique_ptr<RecordReader> file;
  try {
    file = std::make_unique<RecordReader>(path, recordSize);
  } catch (const FileError& e) {
    src_.log.LogError(pathText(path) + " " + e.text());
    result_.unreadFiles.push_back({path, e.text()});
    result_.readWhole = false;
    return ReadOutcome::OpenFailed;
  }
  ReadOutcome outcome = ReadOutcome::Read;
  std::optional<Text> error;
  try {
    sink.takeAll(*file);
    // A partial record at the end is a short read, as for any other record; the whole ones
    // before it are the file's.
    if (!file->atEnd()) {
      result_.cutOff.push_back({path, file->fileLength() % recordSize, recordSize});
      try {
        std::vector<std::uint8_t> rest(recordSize);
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
  sink.tell();
  if (error) {
    if (notice_) notice_(name);
    src_.log.LogError(pathText(name) + " : " + *error);
    result_.readWhole = false;
  }
  // A file the save takes its records from stays open until then.
  const bool keep = sink.keepsFile() && outcome == ReadOutcome::Read;
  if (!keep) {
    try {
      file->close();
    } catch (const FileError& e) {
      src_.log.LogError(pathText(path) + " " + e.text());
      if (outcome == ReadOutcome::Read) outcome = ReadOutcome::CloseFailed;
    }
  }
  unchanged = file->unchangedSinceOpen(path);
  if (unchanged) result_.seen[name] = file->openedStamp();
  if (keep && unchanged) sink.keep(std::move(file));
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
  std::array<std::uint8_t, ArbeitLayout::FolgewertSize> folgewert{};
  for (std::size_t i = 0; i < list.size(); ++i) prepareArbeit(list[i], folgewert, i == 0);
}

// Cleans a parcel part, with its detail lines before and after.
class FlurCleaning {
 public:
  explicit FlurCleaning(const LoadSource& src) : src_(src), detail_(src.log.detailEnabled()) {}
  bool logs() const { return detail_; }
  void operator()(TFlurRec rec) const {
    if (detail_) line("a", ConstFlurRec(rec.bytes()));
    cleanFlur(rec);
    if (detail_) line("b", ConstFlurRec(rec.bytes()));
  }

 private:
  void line(const char* prefix, ConstFlurRec r) const {
    char typ[16];
    std::snprintf(typ, sizeof typ, "%2d", r.Typ());
    const char sep = src_.decimalSeparator;
    // Digits, blanks and the separator only.
    src_.log.LogDetail(Text::fromCp1252(
        std::string(prefix) + " Flur einlesen  G:" + formatFixed(r.Gesamtflaeche(), 8, 4, sep) +
        "  N:" + formatFixed(r.Teilflaeche(), 8, 4, sep) + " T: " + typ +
        " L:" + formatFixed(r.FlaecheL(), 8, 4, sep)));
  }
  const LoadSource& src_;
  bool detail_;
};

// Reads a work or parcel file through and leaves its records there: the piece of the stream
// that a save takes them from, with what the checks need. look sees each record as read.
template <class View, class Look>
void readPiece(
    YearReader& reader, const std::string& name, const DataFolder& folder,
    const FieldKeySet& fields, StreamedRecords& stream, Look look,
    const std::function<void()>& restart = [] {}) {
  StreamedPiece piece;
  piece.path = folder.file(name);
  piece.recordSize = View::Size;
  std::optional<OrphanFinder> orphans;
  const auto start = [&] {
    orphans.emplace(fields);
    piece.largestIndex = -65536;
    restart();
  };
  start();
  BlockSink sink(
      View::Size,
      [&](std::uint8_t* records, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
          const View rec(records + i * View::Size);
          look(rec);
          orphans->add(rec);
          piece.largestIndex = std::max<long>(piece.largestIndex, rec.SchlagIndex());
        }
      },
      start);
  reader.read(sink, name);
  piece.records = sink.records;
  piece.orphans = std::move(orphans->runs);
  piece.file = std::move(sink.file_);
  stream.pieces.push_back(std::move(piece));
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

  const FieldKeySet fields(data.SchlagList);
  if (const std::optional<std::string> arbeitName = reader.nameOf(ArbeitFileName(year))) {
    reader.logReading(*arbeitName);
    if (reader.present(*arbeitName)) {
      if (source.streamed) {
        readPiece<TArbeitRec>(reader, *arbeitName, source.folder, fields, data.ArbeitStream,
                              [](TArbeitRec) {});
      } else {
        reader.read(data.ArbeitList, *arbeitName);
        prepareArbeiten(data.ArbeitList);
      }
    }
  }

  const std::optional<std::string> flurName = reader.nameOf(FlurFileName(year));
  if (flurName && reader.present(*flurName)) {
    reader.logReading(*flurName);
    const FlurCleaning clean(source);
    if (source.streamed) {
      std::optional<PartAreaGatherer> areas;
      // Sizes the gathering's tables once; a file that grows meanwhile only makes them grow.
      std::size_t partsExpected = 0;
      try {
        partsExpected =
            static_cast<std::size_t>(fileSize(source.folder.file(*flurName)) / FlurLayout::Size);
      } catch (const FileError&) {
      }
      readPiece<TFlurRec>(
          reader, *flurName, source.folder, fields, data.FlurStream,
          [&](TFlurRec rec) {
            // The records stay in the file, which the save cleans them from: here the cleaning
            // is for its lines only.
            if (clean.logs()) clean(rec);
            if (areas) areas->add(ConstFlurRec(rec.bytes()));
          },
          [&] {
            if (source.gatherAreas) areas.emplace(data.SchlagList, partsExpected);
          });
      if (areas) data.FlurStream.pieces.back().areas = std::make_shared<PartAreas>(areas->take());
    } else {
      reader.read(data.FlurList, *flurName, [&](std::size_t from) {
        for (std::size_t i = from; i < data.FlurList.size(); ++i) clean(data.FlurList[i]);
      });
    }
  }
  return result;
}
