/*
 * Builds one year of field, work and parcel-part records in memory, adds a block of lease bytes
 * and writes the four data files. One random generator, seeded once, runs through all steps, so
 * the order and number of draws decide every later byte. Each record is first filled with random
 * bytes and then gets its meaningful fields written over them. Parcel parts come before fields
 * because a field's area is the sum of its parts, and defects are put in last, just before
 * writing.
 */
#include "synthetic_data.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "file_services.h"
#include "real48.h"
#include "record_list.h"
#include "record_maker.h"
#include "records.h"
#include "temp_file.h"

namespace {

// Fields 0 and 1 both get index 1, fields 2 and 3 index 2. With colliding keys, base 1 becomes
// 1024, base 31 becomes 31744, base 32 becomes 1 and base 33 becomes 1025. Indexes stay distinct
// and within 16 signed bits while base is at most 32767.
std::int16_t fieldIndex(std::size_t i, bool colliding) {
  // Two parts per index. Colliding keys are multiples of 1024 where they fit, so an identity
  // hash modulo a power of two lands them all in one bucket.
  const auto base = static_cast<std::int32_t>(i / 2 + 1);
  if (!colliding) return static_cast<std::int16_t>(base);
  return static_cast<std::int16_t>(base % 32 * 1024 + base / 32);
}

// The last step copies only what is left: for 10 bytes it draws three numbers and uses two bytes
// of the third.
void fill(std::uint8_t* rec, std::size_t size, std::mt19937& rng) {
  for (std::size_t k = 0; k < size; k += 4) {
    const std::uint32_t v = rng();
    std::memcpy(rec + k, &v, std::min<std::size_t>(4, size - k));
  }
}

}  // namespace

void writeSyntheticYear(const std::string& folder, const SyntheticYear& s) {
  createFolders(folder);
  std::mt19937 rng(s.seed);
  SchlagRecordList fields;
  ArbeitRecordList work;
  FlurRecordList parts;
  fields.reserve(s.fields);
  work.reserve(s.work);
  parts.reserve(s.parts);

  // Parcel parts first: each field's area is the Real-rounded running sum of its parts.
  std::vector<long double> area(s.fields, 0.0L);
  for (std::size_t p = 0; p < s.parts; ++p) {
    const std::size_t field = p % s.fields;
    std::uint8_t* r = parts.appendUninitialised(1);
    // The random bytes must go in before writeFields, or they would overwrite the fields set
    // there.
    fill(r, FlurLayout::Size, rng);
    // With colliding keys, part 12345 gets 345 at the end of the first text and 12 in the second,
    // so the two together still tell parts apart.
    const Text key = s.collidingKeys ? Text::fromCp1252(std::string(12, 'K')) + numberText(p % 1000)
                                     : "Gem" + numberText(p);
    // Areas run from 0.25 to 4.249; a draw of 1500 gives 1.75.
    const long double partArea =
        roundToReal(0.25L + static_cast<long double>(rng() % 4000) / 1000.0L);
    // The length stops short of the "A": a shortened text that left its end behind.
    writeFields(TFlurRec(r), {.schlagIndex = fieldIndex(field, s.collidingKeys),
                              .teil = static_cast<std::int16_t>(field % 2),
                              .flurstText1 = key,
                              .flurstText2 = numberText(p / 1000),
                              .flurstText3 = "1",
                              .gesamtflaeche = partArea,
                              .teilflaeche = partArea,
                              .zusatztext = ShortTextValue("Pacht ").followedBy("A").blankPadded(),
                              .typ = static_cast<std::uint8_t>(1 + p % 14),
                              .flaecheL = 0});
    // Rounding after each addition can differ from rounding once at the end, so the order of the
    // parts matters too.
    area[field] = roundToReal(area[field] + partArea);
  }
  for (std::size_t i = 0; i < s.fields; ++i) {
    std::uint8_t* r = fields.appendUninitialised(1);
    fill(r, SchlagLayout::Size, rng);
    // Index and part number follow the same formulas as in the parcel loop, which is what joins
    // the records. A field that got no parts keeps area 0.
    writeFields(TSchlagRec(r), {.schlagIndex = fieldIndex(i, s.collidingKeys),
                                .teil = static_cast<std::uint8_t>(i % 2),
                                .erntejahr = s.year,
                                .schlagname = "Schlag " + numberText(i),
                                .schlagflaeche = area[i],
                                .betrSchlagNr = static_cast<std::uint16_t>(s.firstBetrNr + i / 2)});
  }

  for (std::size_t w = 0; w < s.work; ++w) {
    const std::size_t field = w % s.fields;
    std::uint8_t* r = work.appendUninitialised(1);
    fill(r, ArbeitLayout::Size, rng);
    writeFields(TArbeitRec(r),
                {.schlagIndex = static_cast<std::uint16_t>(fieldIndex(field, s.collidingKeys)),
                 .art = static_cast<std::uint8_t>(1 + w % 6),
                 .teil = static_cast<std::uint8_t>(field % 2),
                 .merker = 0,
                 .folgekennung = 0,
                 .posten1Text = "Weizen",
                 .posten1Kurztext = "dt/ha",
                 .posten1Modus = 0,
                 .posten2Text = "Kalkammonsalpet",
                 .posten2Kurztext = "kg/ha"});
  }

  if (s.defects) {
    // A duplicate of every 1000th field, orphan work and parcel records, one area mismatch.
    const std::size_t n = fields.size();
    // The bound is the count before the loop, so appended duplicates are not copied again; 25000
    // fields give 25 duplicates.
    for (std::size_t i = 0; i < n; i += 1000) {
      // A copy first: growing the list may move the record it would be copied from.
      const RecordBytes duplicate(fields.at(i), fields.at(i) + SchlagLayout::Size);
      fields.append(duplicate.data());
    }
    for (std::size_t i = 0; i < 10; ++i) {
      TArbeitRec r(work.appendUninitialised(1));
      // The source is looked up after the append, so a list that moved while growing does no harm
      // here.
      std::memcpy(r.bytes(), work.at(i), ArbeitLayout::Size);
      // 40000 lies above 32767, the largest index a field can hold, so no field matches.
      r.setSchlagIndex(40000);
      TFlurRec p(parts.appendUninitialised(1));
      std::memcpy(p.bytes(), parts.at(i), FlurLayout::Size);
      // Field records get part 0 or 1, so 300 finds no field.
      p.setTeil(300);
    }
    // The duplicate of field 0 was taken earlier and keeps the matching area.
    if (n > 0) fields[0].setSchlagflaeche(area[0] + 1.0L);
  }

  writeFileAtomically(folder + "/" + SchlagFileName(s.year), fields.data(), fields.byteSize());
  writeFileAtomically(folder + "/" + ArbeitFileName(s.year), work.data(), work.byteSize());
  writeFileAtomically(folder + "/" + FlurFileName(s.year), parts.data(), parts.byteSize());
  // Lease records stay purely random, and being drawn last, their number leaves the other files
  // unchanged.
  std::vector<std::uint8_t> leases(s.leases * kVerpaechRecSize);
  fill(leases.data(), leases.size(), rng);
  writeFileAtomically(folder + "/Verpaech.dat", leases.data(), leases.size());
}
