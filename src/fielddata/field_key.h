#pragma once

// The field key (SchlagIndex, Teil) by which work and parcel-part records name their field
// record. Keys compare as numbers, so a work record's unsigned index beyond 32767 and a parcel
// part's 16-bit Teil outside 0..255 name no field record at all.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "key_groups.h"
#include "record_list.h"

using FieldKey = std::uint32_t;  // 24 bits: the index's 16 bits, then Teil

inline FieldKey fieldKey(std::int16_t schlagIndex, std::uint8_t teil) {
  return FieldKey{static_cast<std::uint16_t>(schlagIndex)} << 8 | teil;
}

template <class P>
FieldKey fieldKeyOf(SchlagRecView<P> r) {
  return fieldKey(r.SchlagIndex(), r.Teil());
}

template <class P>
std::optional<FieldKey> fieldKeyOf(ArbeitRecView<P> r) {
  if (r.SchlagIndex() > 32767) return std::nullopt;
  return fieldKey(static_cast<std::int16_t>(r.SchlagIndex()), r.Teil());
}

template <class P>
std::optional<FieldKey> fieldKeyOf(FlurRecView<P> r) {
  if (r.Teil() < 0 || r.Teil() > 255) return std::nullopt;
  return fieldKey(r.SchlagIndex(), static_cast<std::uint8_t>(r.Teil()));
}

// The keys of all field records of a list, in an open-addressing table at most half full and
// sized to the list: building it costs what the list costs, not the 2^24 possible keys (a load
// of a few fields, as a fuzzer makes them by the thousand, would otherwise clear megabytes), and
// a lookup costs about one probe however many records share a key.
class FieldKeySet {
 public:
  explicit FieldKeySet(const SchlagRecordList& list)
      : mask_(std::bit_ceil(std::max<std::size_t>(16, 2 * list.size())) - 1),
        slots_(mask_ + 1, kEmpty) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const FieldKey k = fieldKeyOf(list[i]);
      std::size_t h = slotOf(k);
      while (slots_[h] != kEmpty && slots_[h] != k) h = (h + 1) & mask_;
      slots_[h] = k;
    }
  }
  bool contains(std::optional<FieldKey> k) const {
    if (!k) return false;
    for (std::size_t h = slotOf(*k);; h = (h + 1) & mask_) {
      if (slots_[h] == *k) return true;
      if (slots_[h] == kEmpty) return false;
    }
  }

 private:
  static constexpr FieldKey kEmpty = ~FieldKey{0};  // no key has more than 24 bits
  std::size_t slotOf(FieldKey k) const { return spreadHash(k) & mask_; }

  std::size_t mask_;
  std::vector<FieldKey> slots_;
};
