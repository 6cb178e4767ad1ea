#pragma once

// Record bytes from field values, for whatever writes records it did not load: the sample data,
// benchmark data, test fixtures and fuzz seeds. A field left unset keeps the byte underneath: the
// zeros of a fresh record, or the pattern or random bytes a caller laid down to stand for the
// uninterpreted rest of a record. Fields are written through the record views, so each layout
// stays written down once, in records.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "records.h"

// A short text as it lies in a record: the text, then what its unused character bytes hold.
struct ShortTextValue {
  ShortTextValue(Text t) : text(std::move(t)) {}  // NOLINT(google-explicit-constructor)
  template <std::size_t N>
  ShortTextValue(const char (&utf8)[N]) : text(utf8) {}  // NOLINT(google-explicit-constructor)

  // Characters stored right after the text, beyond its length, as a text that was shortened
  // leaves the end of the longer one behind.
  ShortTextValue followedBy(Text more) const {
    ShortTextValue v = *this;
    v.leftover += more;
    return v;
  }
  // Blanks in every character byte after the text and its leftover, as programs that pad their
  // texts write them.
  ShortTextValue blankPadded() const {
    ShortTextValue v = *this;
    v.blankRest = true;
    return v;
  }

  Text text;
  Text leftover;
  bool blankRest = false;  // else the bytes keep what they held
};

struct SchlagFields {
  std::optional<std::int16_t> schlagIndex = {};
  std::optional<std::uint8_t> teil = {};
  std::optional<std::uint16_t> erntejahr = {};
  std::optional<ShortTextValue> schlagname = {};
  std::optional<long double> schlagflaeche = {};
  std::optional<std::uint16_t> betrSchlagNr = {};
};

struct ArbeitFields {
  std::optional<std::uint16_t> schlagIndex = {};
  std::optional<std::uint8_t> art = {};
  std::optional<std::uint8_t> teil = {};
  std::optional<std::uint8_t> merker = {};
  std::optional<std::uint8_t> folgekennung = {};
  std::optional<ShortTextValue> posten1Text = {};
  std::optional<ShortTextValue> posten1Kurztext = {};
  std::optional<long double> posten1WertA = {};
  std::optional<long double> posten1WertB = {};
  std::optional<std::uint8_t> posten1Modus = {};
  std::optional<ShortTextValue> posten2Text = {};
  std::optional<ShortTextValue> posten2Kurztext = {};
  std::optional<long double> posten2WertA = {};
  std::optional<long double> posten2WertB = {};
  std::optional<long double> posten2WertC = {};
};

struct FlurFields {
  std::optional<std::int16_t> schlagIndex = {};
  std::optional<std::int16_t> teil = {};
  std::optional<ShortTextValue> flurstText1 = {};
  std::optional<ShortTextValue> flurstText2 = {};
  std::optional<ShortTextValue> flurstText3 = {};
  std::optional<long double> gesamtflaeche = {};
  std::optional<long double> teilflaeche = {};
  std::optional<ShortTextValue> zusatztext = {};
  std::optional<std::uint8_t> typ = {};
  std::optional<long double> flaecheL = {};
};

// Writes the fields that are set into the record and leaves every other byte alone. Reals
// beyond the largest Real throw RealOverflow.
void writeFields(TSchlagRec record, const SchlagFields& fields);
void writeFields(TArbeitRec record, const ArbeitFields& fields);
void writeFields(TFlurRec record, const FlurFields& fields);

using RecordBytes = std::vector<std::uint8_t>;

// A record of the fields over zero bytes, or over background (the record's size in bytes).
RecordBytes makeRecord(const SchlagFields& fields, RecordBytes background = {});
RecordBytes makeRecord(const ArbeitFields& fields, RecordBytes background = {});
RecordBytes makeRecord(const FlurFields& fields, RecordBytes background = {});
