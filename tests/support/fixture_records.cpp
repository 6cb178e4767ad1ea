/*
 * Builds binary records for fixture folders out of a handful of chosen values. Each make function
 * hands makeRecord two things, the fields a test cares about and a background from patternBytes in
 * the layout's size, so known values sit amid recognisable filler. concat joins such records
 * without separators, and writeRecords passes the joined bytes to writeBytes as one file.
 */
#include "fixture_records.h"

#include "temp_folder.h"

Bytes patternBytes(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  // The sum is cut to its low eight bits: with seed 1 the bytes run 32, 39, 46 and so on, reach 0
  // at position 32 and repeat after 256 bytes.
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed * 31 + 1);
  return b;
}

Bytes makeSchlag(const SchlagSpec& s) {
  return makeRecord(SchlagFields{.schlagIndex = s.index,
                                 .teil = s.teil,
                                 .erntejahr = s.erntejahr,
                                 .schlagname = s.name,
                                 .schlagflaeche = s.flaeche,
                                 .betrSchlagNr = s.betrNr},
                    patternBytes(SchlagLayout::Size, s.seed));
}

Bytes makeArbeit(const ArbeitSpec& s) {
  return makeRecord(ArbeitFields{.schlagIndex = s.index,
                                 .art = s.art,
                                 .teil = s.teil,
                                 .merker = s.merker,
                                 .folgekennung = s.folgekennung,
                                 .posten1Text = "Weizen",
                                 .posten1Kurztext = "kg",
                                 .posten1Modus = 0,
                                 .posten2Text = "Duenger",
                                 .posten2Kurztext = "dt"},
                    patternBytes(ArbeitLayout::Size, s.seed));
}

Bytes makeFlur(const FlurSpec& s) {
  // Clean characters behind the length as well: loading clears only unclean ones.
  return makeRecord(FlurFields{.schlagIndex = s.index,
                               .teil = s.teil,
                               .flurstText1 = s.text1,
                               .flurstText2 = s.text2,
                               .flurstText3 = s.text3,
                               .gesamtflaeche = s.gesamt,
                               .teilflaeche = s.teilflaeche,
                               .zusatztext = ShortTextValue("bcde").followedBy("fghijklmnopqrstu"),
                               .typ = s.typ,
                               .flaecheL = s.flaecheL},
                    patternBytes(FlurLayout::Size, s.seed));
}

Bytes concat(const std::vector<Bytes>& records) {
  // An empty list gives no bytes, and writeRecords then leaves an empty file.
  Bytes out;
  for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

void writeRecords(const std::string& path, const std::vector<Bytes>& records) {
  writeBytes(path, concat(records));
}
