/*
 * Edits single records in place, blanking texts and zeroing values that do not fit the record's
 * other fields.
 */
#include "record_edits.h"

namespace {

bool isBlank(const Text& text) {
  for (const char c : text.cp1252())
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

}  // namespace

void cleanFlur(TFlurRec rec) {
  std::uint8_t* zusatz = rec.bytes() + FlurLayout::Zusatztext;
  if (zusatz[0] > FlurLayout::ZusatztextChars) zusatz[0] = 0;
  for (int k = 1; k <= FlurLayout::ZusatztextChars; ++k)
    if (zusatz[k] < 32 || zusatz[k] > 123) zusatz[k] = 0;
  // What the total leaves after Teilflaeche must cover FlaecheL: 2.0 - 1.5 - 0.6 is negative, so
  // both fields are cleared.
  const bool typValid = rec.Typ() >= 1 && rec.Typ() <= 14 &&
                        (rec.Gesamtflaeche() - rec.Teilflaeche()) - rec.FlaecheL() >= 0.0L;
  if (!typValid) {
    rec.setTyp(0);
    rec.setFlaecheL(0);
  }
}

void cleanPosten(TArbeitRec rec) {
  const bool second = rec.Art() == 6;
  // This comes first because the blank tests below then see the emptied texts and also zero their
  // values.
  if (rec.Folgekennung() == 1 || rec.Folgekennung() == 2) {
    rec.setPosten1Kurztext({});
    rec.setPosten1Text({});
    if (second) rec.setPosten2Text({});
  }
  if (rec.Posten1Modus() == 2 || isBlank(rec.Posten1Kurztext())) {
    rec.setPosten1Kurztext({});
    rec.setPosten1WertB(0);
  }
  if (isBlank(rec.Posten1Text())) {
    rec.setPosten1WertA(0);
    rec.setPosten1WertB(0);
    rec.setPosten1Kurztext({});
  }
  if (second && isBlank(rec.Posten2Text())) {
    rec.setPosten2WertA(0);
    rec.setPosten2WertB(0);
    rec.setPosten2WertC(0);
    rec.setPosten2Kurztext({});
  }
  // Reached with a non-blank Posten2Text too, where only WertB goes.
  if (second && isBlank(rec.Posten2Kurztext())) rec.setPosten2WertB(0);
}
