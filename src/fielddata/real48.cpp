#include "real48.h"

#include <cmath>
#include <cstring>

#include "cp1252.h"

long double decodeReal(const std::uint8_t* b) {
  const int e = b[0];
  if (e == 0) return 0.0L;
  const std::uint64_t f = std::uint64_t{b[1]} | std::uint64_t{b[2]} << 8 |
                          std::uint64_t{b[3]} << 16 | std::uint64_t{b[4]} << 24 |
                          std::uint64_t{static_cast<std::uint8_t>(b[5] & 0x7F)} << 32;
  const long double magnitude =
      std::ldexp(static_cast<long double>((std::uint64_t{1} << 39) | f), e - 129 - 39);
  return (b[5] & 0x80) ? -magnitude : magnitude;
}

void encodeReal(long double value, std::uint8_t* b) {
  if (!std::isfinite(value)) throw RealOverflow(W("Gleitkommaüberlauf"));
  std::memset(b, 0, 6);
  if (value == 0.0L) return;
  const bool negative = std::signbit(value);
  int exp2 = 0;
  const long double fraction = std::frexp(std::fabs(value), &exp2);  // [0.5, 1)
  // 40 significant bits: the product is exact in 64 bits, so the remainder is exact too.
  const long double scaled = std::ldexp(fraction, 40);
  std::uint64_t significand = static_cast<std::uint64_t>(scaled);
  if (scaled - static_cast<long double>(significand) >= 0.5L) ++significand;
  int biased = exp2 + 128;
  if (significand == (std::uint64_t{1} << 40)) {
    significand >>= 1;
    ++biased;
  }
  if (biased <= 0) return;
  if (biased > 255) throw RealOverflow(W("Gleitkommaüberlauf"));
  const std::uint64_t f = significand & ((std::uint64_t{1} << 39) - 1);
  b[0] = static_cast<std::uint8_t>(biased);
  b[1] = static_cast<std::uint8_t>(f);
  b[2] = static_cast<std::uint8_t>(f >> 8);
  b[3] = static_cast<std::uint8_t>(f >> 16);
  b[4] = static_cast<std::uint8_t>(f >> 24);
  b[5] = static_cast<std::uint8_t>((f >> 32) | (negative ? 0x80 : 0));
}

long double roundToReal(long double value) {
  std::uint8_t b[6];
  encodeReal(value, b);
  return decodeReal(b);
}
