#pragma once

// What the load-time checks need of a year's work and parcel-part records, gathered record by
// record as they are read: the checks then need the keys and sums, not the records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "field_key.h"
#include "orphan_run.h"
#include "real48.h"
#include "record_list.h"

// Finds the orphan runs of a file's records, given one by one in their order.
class OrphanFinder {
 public:
  explicit OrphanFinder(const FieldKeySet& fields) : fields_(fields) {}
  template <class Rec>
  void add(Rec rec) {
    const std::uint32_t at = next_++;
    if (fields_.contains(fieldKeyOf(rec))) return;
    const long long index = rec.SchlagIndex(), teil = rec.Teil();
    if (!runs.empty() && runs.back().end == at && runs.back().index == index &&
        runs.back().teil == teil) {
      ++runs.back().end;
      return;
    }
    runs.push_back({at, at + 1, index, teil});
  }
  std::vector<OrphanRun> runs;

 private:
  const FieldKeySet& fields_;
  std::uint32_t next_ = 0;
};

// A running sum of part areas, held as a Real after every addition.
struct AreaSum {
  long double value = 0;
  bool overflow = false;  // the sum left the Real's range; reported where it is used
  void add(long double part) {
    if (overflow) return;
    const std::optional<long double> sum = roundToRealInRange(value + part);
    if (sum)
      value = *sum;
    else
      overflow = true;
  }
  long double get() const {
    if (overflow) throw RealOverflow();
    return value;
  }
};

// The parcel key of a part as fixed bytes: each text's length (at most its size) and its
// characters, the rest zero, so that equal keys are equal bytes.
using ParcelKey =
    std::array<std::uint8_t, 3 + FlurLayout::FlurstText1Chars + FlurLayout::FlurstText2Chars +
                                 FlurLayout::FlurstText3Chars>;
ParcelKey parcelKey(ConstFlurRec r);
// "Text1/Text2/Text3" of a parcel, as the parcel check names it.
Text parcelLabel(const ParcelKey& key);

// What the parcel area check needs of the parcel parts.
struct PartAreas {
  struct Part {
    std::uint32_t parcel;  // index into parcels
    std::array<std::uint8_t, 6> gesamt, teil;
    long double Gesamtflaeche() const { return decodeReal(gesamt.data()); }
    long double Teilflaeche() const { return decodeReal(teil.data()); }
  };
  // By the key of each field record: the sum of its parts' areas, in the parts' order.
  std::unordered_map<FieldKey, AreaSum> fieldSums;
  // The parcels, in the order of their first part.
  std::vector<ParcelKey> parcels;
  // Every part, in order.
  std::vector<Part> parts;
};

// Gathers PartAreas from the parts given one by one in order.
class PartAreaGatherer {
 public:
  // fields: the year's field records; expectedParts sizes the tables (more may come).
  PartAreaGatherer(const SchlagRecordList& fields, std::size_t expectedParts);
  void add(ConstFlurRec r);
  PartAreas take() { return std::move(areas_); }

 private:
  static constexpr std::uint64_t kTagBits = 0xffffffff00000000u;
  static std::uint64_t slotOf(std::size_t hash, std::size_t parcel);
  void growTable();
  PartAreas areas_;
  std::vector<std::uint64_t> slots_;  // by hash; 0: empty
  std::size_t mask_ = 0;
};

// The PartAreas of parts held in a list.
PartAreas gatherPartAreas(const SchlagRecordList& fields, const FlurRecordList& parts);
// The orphan runs of records held in a list.
template <class List>
std::vector<OrphanRun> orphanRuns(const List& list, const FieldKeySet& fields) {
  OrphanFinder finder(fields);
  for (std::size_t i = 0; i < list.size(); ++i) finder.add(list[i]);
  return std::move(finder.runs);
}
