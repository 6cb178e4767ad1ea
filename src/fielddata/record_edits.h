#pragma once

// What a load and the consistency check do to a single work or parcel-part record. The same
// edits run on records held in a list and on records that pass from a source file into a saved
// file, so that both give the same bytes.
#include <array>
#include <cstdint>
#include <cstring>

#include "records.h"

// A work record as the load takes it: without its marker, and with a Folgewert inherited from
// the record before it where its Folgekennung says so. previous holds the Folgewert of the
// record before (after its own edit) and becomes this record's; first: no record came before.
inline void prepareArbeit(TArbeitRec rec,
                          std::array<std::uint8_t, ArbeitLayout::FolgewertSize>& previous,
                          bool first) {
  rec.setMerker(0);
  if (!first && rec.Folgekennung() == 1)
    std::memcpy(rec.Folgewert(), previous.data(), previous.size());
  std::memcpy(previous.data(), rec.Folgewert(), previous.size());
}

// A parcel part as the load takes it: its Zusatztext without characters beyond the ones
// allowed, and its Typ and FlaecheL cleared where they do not fit its areas.
void cleanFlur(TFlurRec rec);

// The consistency check's clean-up of a work record's item groups: texts and values that lose
// their meaning with an empty text or a marker byte. An emptied text keeps its characters
// behind a length of 0.
void cleanPosten(TArbeitRec rec);
