/*
 * Turns the three texts of a parcel part into a fixed-size byte key and gathers the parts' areas
 * by parcel and by field. gatherPartAreas builds a gatherer from the field records, feeds it the
 * parts in order and takes the result. The gatherer numbers each distinct parcel through an
 * open-addressing hash table whose slots point into the parcel list, and adds each part's area to
 * the sum of its field.
 */
#include "record_keys.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

#include "short_text.h"

namespace {

constexpr std::pair<std::size_t, int> kParcelTexts[] = {
    {FlurLayout::FlurstText1, FlurLayout::FlurstText1Chars},
    {FlurLayout::FlurstText2, FlurLayout::FlurstText2Chars},
    {FlurLayout::FlurstText3, FlurLayout::FlurstText3Chars}};

std::size_t hashOf(const ParcelKey& key) {
  return spreadHash(std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(key.data()), key.size())));
}

}  // namespace

ParcelKey parcelKey(ConstFlurRec r) {
  // The key starts zeroed and only the characters within the length are copied, so bytes left
  // behind a shortened text cannot make equal parcels differ. The texts start at 0, 16 and 27 of
  // the 43 bytes.
  ParcelKey key{};
  std::size_t at = 0;
  for (const auto& [offset, size] : kParcelTexts) {
    const std::uint8_t* field = r.bytes() + offset;
    // A length byte above the field's size is cut to it, which keeps the copy inside both field
    // and key.
    const std::uint8_t length = std::min<std::uint8_t>(field[0], static_cast<std::uint8_t>(size));
    key[at] = length;
    std::memcpy(key.data() + at + 1, field + 1, length);
    at += 1 + static_cast<std::size_t>(size);
  }
  return key;
}

Text parcelLabel(const ParcelKey& key) {
  Text label;
  std::size_t at = 0;
  for (const auto& [offset, size] : kParcelTexts) {
    if (at != 0) label = label + "/";
    label = label + readShortText(key.data() + at, size);
    at += 1 + static_cast<std::size_t>(size);
  }
  return label.left(42);
}

PartAreaGatherer::PartAreaGatherer(const SchlagRecordList& fields, std::size_t expectedParts) {
  areas_.fieldSums.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i)
    areas_.fieldSums.try_emplace(fieldKeyOf(fields[i]));
  areas_.parts.reserve(expectedParts);
  // A power of two lets the mask stand in for a modulo: 100 expected parts give 200, rounded up to
  // 256 slots and mask 255.
  mask_ = std::bit_ceil(std::max<std::size_t>(16, 2 * expectedParts)) - 1;
  slots_.assign(mask_ + 1, 0);
}

void PartAreaGatherer::growTable() {
  mask_ = mask_ * 2 + 1;
  slots_.assign(mask_ + 1, 0);
  // The slots are rebuilt from the parcel list, whose keys are distinct, so a probe only has to
  // find an empty slot.
  for (std::size_t p = 0; p < areas_.parcels.size(); ++p) {
    const std::size_t hash = hashOf(areas_.parcels[p]);
    std::size_t h = hash & mask_;
    while (slots_[h] != 0) h = (h + 1) & mask_;
    slots_[h] = slotOf(hash, p);
  }
}

// A slot holds the parcel's index + 1 in its low half and the upper half of its key's hash in
// the other, so that a probe compares keys only where the hashes agree: the parcels' keys lie
// all over memory.
std::uint64_t PartAreaGatherer::slotOf(std::size_t hash, std::size_t parcel) {
  return (static_cast<std::uint64_t>(hash) & kTagBits) | (parcel + 1);
}

void PartAreaGatherer::add(ConstFlurRec r) {
  // A part without a key, or whose key has no field record, enters no sum but is still listed as a
  // part below.
  if (const auto key = fieldKeyOf(r)) {
    const auto it = areas_.fieldSums.find(*key);
    if (it != areas_.fieldSums.end()) it->second.add(r.Teilflaeche());
  }
  const ParcelKey key = parcelKey(r);
  const std::size_t hash = hashOf(key);
  const std::uint64_t tag = static_cast<std::uint64_t>(hash) & kTagBits;
  std::size_t h = hash & mask_;
  std::uint32_t parcel = 0;
  for (;; h = (h + 1) & mask_) {
    const std::uint64_t slot = slots_[h];
    if (slot == 0) {
      parcel = static_cast<std::uint32_t>(areas_.parcels.size());
      areas_.parcels.push_back(key);
      slots_[h] = slotOf(hash, parcel);
      break;
    }
    parcel = static_cast<std::uint32_t>(slot & ~kTagBits) - 1;
    if ((slot & kTagBits) == tag && areas_.parcels[parcel] == key) break;
  }
  PartAreas::Part part{parcel, {}, {}};
  std::memcpy(part.gesamt.data(), r.bytes() + FlurLayout::Gesamtflaeche, part.gesamt.size());
  std::memcpy(part.teil.data(), r.bytes() + FlurLayout::Teilflaeche, part.teil.size());
  areas_.parts.push_back(part);
  // Growing at half full keeps empty slots in the table, without which the probe for a new key
  // would not end; 256 slots grow at the 128th parcel.
  if (2 * areas_.parcels.size() > mask_) growTable();
}

PartAreas gatherPartAreas(const SchlagRecordList& fields, const FlurRecordList& parts) {
  PartAreaGatherer gatherer(fields, parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) gatherer.add(parts[i]);
  return gatherer.take();
}
