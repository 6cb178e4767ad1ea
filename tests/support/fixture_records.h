#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record_maker.h"

// Records for fixture folders. Every byte a record does not set is filled with a pattern that
// depends on its position and a seed, so that tests see whether uninterpreted bytes survive.
using Bytes = RecordBytes;

Bytes patternBytes(std::size_t size, std::uint8_t seed);

struct SchlagSpec {
  std::int16_t index = 1;
  std::uint8_t teil = 0;
  Text name = "Acker";
  long double flaeche = 0;
  std::uint16_t betrNr = 0;
  std::uint8_t seed = 1;
  std::optional<std::uint16_t> erntejahr = {};  // else the pattern's bytes
};
Bytes makeSchlag(const SchlagSpec& s);

struct ArbeitSpec {
  std::uint16_t index = 1;
  std::uint8_t teil = 0;
  std::uint8_t art = 1;
  std::uint8_t folgekennung = 0;
  std::uint8_t seed = 2;
  std::optional<std::uint8_t> merker = {};  // else the pattern's byte
};
// Posten texts are set to non-blank values so the consistency check leaves them alone.
Bytes makeArbeit(const ArbeitSpec& s);

struct FlurSpec {
  std::int16_t index = 1;
  std::int16_t teil = 0;
  Text text1 = "Flur1", text2 = "12", text3 = "3/4";
  long double gesamt = 1.0L;
  long double teilflaeche = 1.0L;
  std::uint8_t typ = 0;
  long double flaecheL = 0;
  std::uint8_t seed = 3;
};
// Zusatztext is set to a clean text, so loading does not change it.
Bytes makeFlur(const FlurSpec& s);

Bytes concat(const std::vector<Bytes>& records);
// Writes the records back to back into a file.
void writeRecords(const std::string& path, const std::vector<Bytes>& records);
