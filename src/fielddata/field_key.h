#pragma once

// The field key (SchlagIndex, Teil) by which work and parcel-part records name their field
// record. Keys compare as numbers, so a work record's unsigned index beyond 32767 and a parcel
// part's 16-bit Teil outside 0..255 name no field record at all.
#include <cstdint>
#include <optional>
#include <vector>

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

// The keys of all field records of a list: one bit per possible key (2 MiB), so a lookup costs
// the same however many records share a key.
class FieldKeySet {
 public:
  explicit FieldKeySet(const SchlagRecordList& list) : bits_(kKeys / 64) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const FieldKey k = fieldKeyOf(list[i]);
      bits_[k / 64] |= std::uint64_t{1} << (k % 64);
    }
  }
  bool contains(std::optional<FieldKey> k) const {
    return k && (bits_[*k / 64] >> (*k % 64) & 1) != 0;
  }

 private:
  static constexpr std::size_t kKeys = std::size_t{1} << 24;
  std::vector<std::uint64_t> bits_;
};
