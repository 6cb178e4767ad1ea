#include "fixture_records.h"

#include "temp_folder.h"

Bytes patternBytes(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + seed * 31 + 1);
  return b;
}

Bytes makeSchlag(const SchlagSpec& s) {
  Bytes b = patternBytes(SchlagLayout::Size, s.seed);
  TSchlagRec r(b.data());
  r.setSchlagIndex(s.index);
  r.setTeil(s.teil);
  r.setSchlagname(s.name);
  r.setSchlagflaeche(s.flaeche);
  r.setBetrSchlagNr(s.betrNr);
  return b;
}

Bytes makeArbeit(const ArbeitSpec& s) {
  Bytes b = patternBytes(ArbeitLayout::Size, s.seed);
  TArbeitRec r(b.data());
  r.setSchlagIndex(s.index);
  r.setTeil(s.teil);
  r.setArt(s.art);
  r.setFolgekennung(s.folgekennung);
  r.setPosten1Modus(0);
  r.setPosten1Text("Weizen");
  r.setPosten1Kurztext("kg");
  r.setPosten2Text("Duenger");
  r.setPosten2Kurztext("dt");
  return b;
}

Bytes makeFlur(const FlurSpec& s) {
  Bytes b = patternBytes(FlurLayout::Size, s.seed);
  TFlurRec r(b.data());
  r.setSchlagIndex(s.index);
  r.setTeil(s.teil);
  r.setFlurstText1(s.text1);
  r.setFlurstText2(s.text2);
  r.setFlurstText3(s.text3);
  r.setGesamtflaeche(s.gesamt);
  r.setTeilflaeche(s.teilflaeche);
  std::uint8_t* z = b.data() + FlurLayout::Zusatztext;
  z[0] = 4;
  for (int k = 1; k <= FlurLayout::ZusatztextChars; ++k) z[k] = static_cast<std::uint8_t>('a' + k);
  r.setTyp(s.typ);
  r.setFlaecheL(s.flaecheL);
  return b;
}

Bytes concat(const std::vector<Bytes>& records) {
  Bytes out;
  for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

void writeRecords(const std::string& path, const std::vector<Bytes>& records) {
  writeBytes(path, concat(records));
}
