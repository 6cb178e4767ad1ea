/*
 * Builds records by laying field values over a background of bytes. makeRecord hands the fields to
 * made, which prepares the buffer, puts a view over it and calls the writeFields of that record
 * kind; writeFields can also be called directly on a record in place. Unset fields are skipped,
 * and texts pass through writeText, which also places the bytes behind a text's end.
 */
#include "record_maker.h"

#include <stdexcept>
#include <string>

namespace {

// set stores a Text into the field (cut to its characters, the rest left as it was); leftover
// and blanks go in first, then the text itself sets the length.
template <class Set>
void writeText(const std::optional<ShortTextValue>& value, int chars, Set set) {
  if (!value) return;
  Text stored = value->text + value->leftover;
  // The size test also keeps the unsigned subtraction below from wrapping when the text is longer
  // than the field.
  if (value->blankRest && stored.size() < static_cast<std::size_t>(chars))
    stored += Text::fromCp1252(std::string(chars - stored.size(), ' '));
  // For "Nord" followed by "feld" the first set stores length 8 and all eight characters; the
  // second stores length 4 and writes "Nord" again, leaving "feld" behind it. With nothing to
  // follow the text, one set is enough.
  if (stored.size() != value->text.size()) set(stored);
  set(value->text);
}

template <class View, class Fields>
RecordBytes made(const Fields& fields, RecordBytes background) {
  // An empty background becomes a zeroed record; any other must have exactly the record's size,
  // because the view writes at fixed offsets without checking bounds.
  if (background.empty()) background.assign(View::Size, 0);
  if (background.size() != View::Size)
    throw std::invalid_argument("record background of " + std::to_string(background.size()) +
                                " bytes, not " + std::to_string(View::Size));
  writeFields(View(background.data()), fields);
  return background;
}

}  // namespace

// The view is passed by value but holds a pointer, so the writes land in the caller's record. When
// a Real throws, the fields before it have already been written.
void writeFields(TSchlagRec r, const SchlagFields& f) {
  using L = SchlagLayout;
  if (f.schlagIndex) r.setSchlagIndex(*f.schlagIndex);
  if (f.teil) r.setTeil(*f.teil);
  if (f.erntejahr) r.setErntejahr(*f.erntejahr);
  writeText(f.schlagname, L::SchlagnameChars, [&](const Text& t) { r.setSchlagname(t); });
  if (f.schlagflaeche) r.setSchlagflaeche(*f.schlagflaeche);
  if (f.betrSchlagNr) r.setBetrSchlagNr(*f.betrSchlagNr);
}

// The four bytes of Folgewert have no counterpart in ArbeitFields and keep what the record held.
void writeFields(TArbeitRec r, const ArbeitFields& f) {
  using L = ArbeitLayout;
  if (f.schlagIndex) r.setSchlagIndex(*f.schlagIndex);
  if (f.art) r.setArt(*f.art);
  if (f.teil) r.setTeil(*f.teil);
  if (f.merker) r.setMerker(*f.merker);
  if (f.folgekennung) r.setFolgekennung(*f.folgekennung);
  writeText(f.posten1Text, L::TextChars, [&](const Text& t) { r.setPosten1Text(t); });
  writeText(f.posten1Kurztext, L::KurztextChars, [&](const Text& t) { r.setPosten1Kurztext(t); });
  if (f.posten1WertA) r.setPosten1WertA(*f.posten1WertA);
  if (f.posten1WertB) r.setPosten1WertB(*f.posten1WertB);
  if (f.posten1Modus) r.setPosten1Modus(*f.posten1Modus);
  writeText(f.posten2Text, L::TextChars, [&](const Text& t) { r.setPosten2Text(t); });
  writeText(f.posten2Kurztext, L::KurztextChars, [&](const Text& t) { r.setPosten2Kurztext(t); });
  if (f.posten2WertA) r.setPosten2WertA(*f.posten2WertA);
  if (f.posten2WertB) r.setPosten2WertB(*f.posten2WertB);
  if (f.posten2WertC) r.setPosten2WertC(*f.posten2WertC);
}

void writeFields(TFlurRec r, const FlurFields& f) {
  using L = FlurLayout;
  if (f.schlagIndex) r.setSchlagIndex(*f.schlagIndex);
  if (f.teil) r.setTeil(*f.teil);
  writeText(f.flurstText1, L::FlurstText1Chars, [&](const Text& t) { r.setFlurstText1(t); });
  writeText(f.flurstText2, L::FlurstText2Chars, [&](const Text& t) { r.setFlurstText2(t); });
  writeText(f.flurstText3, L::FlurstText3Chars, [&](const Text& t) { r.setFlurstText3(t); });
  if (f.gesamtflaeche) r.setGesamtflaeche(*f.gesamtflaeche);
  if (f.teilflaeche) r.setTeilflaeche(*f.teilflaeche);
  writeText(f.zusatztext, L::ZusatztextChars, [&](const Text& t) { r.setZusatztext(t); });
  if (f.typ) r.setTyp(*f.typ);
  if (f.flaecheL) r.setFlaecheL(*f.flaecheL);
}

// The background is taken by value and moved through, so a caller that moves its buffer in gets it
// back filled without a copy.
RecordBytes makeRecord(const SchlagFields& fields, RecordBytes background) {
  return made<TSchlagRec>(fields, std::move(background));
}

RecordBytes makeRecord(const ArbeitFields& fields, RecordBytes background) {
  return made<TArbeitRec>(fields, std::move(background));
}

RecordBytes makeRecord(const FlurFields& fields, RecordBytes background) {
  return made<TFlurRec>(fields, std::move(background));
}
