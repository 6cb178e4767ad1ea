#pragma once

#include <cstdint>
#include <string>

// Synthetic data folders for benchmarks: one year of field, work and parcel-part records and a
// lease file, seeded and reproducible. Consistent data ask no question when loaded with the
// checks; defects add duplicate fields, orphan records and area mismatches.
struct SyntheticYear {
  std::uint16_t year = 2009;
  std::size_t fields = 25000;  // two parts per field index
  std::size_t work = 350000;
  std::size_t parts = 125000;
  std::size_t leases = 1000;
  std::uint32_t seed = 1;
  std::uint16_t firstBetrNr = 1;  // operational numbers run from here
  bool defects = false;
  // Keys chosen to pile up in hash tables: every field index shares its low bits, and parcel
  // keys are long texts that differ only at the end.
  bool collidingKeys = false;
};

// Writes SCHL/ARB/FLUR<year>.DAT and Verpaech.dat into folder (created if missing).
void writeSyntheticYear(const std::string& folder, const SyntheticYear& year);
