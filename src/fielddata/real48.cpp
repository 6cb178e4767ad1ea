#include "real48.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "text.h"

namespace {
// The x87 extended format: a 64-bit significand with an explicit leading bit, then 15 bits of
// exponent biased by 16383 and the sign. Where long double has that layout, a Real's bits move
// into it directly, which the load's checks (one conversion per area) notice.
constexpr bool kX87Layout = std::numeric_limits<long double>::digits == 64 &&
                            std::numeric_limits<long double>::max_exponent == 16384 &&
                            std::endian::native == std::endian::little && sizeof(long double) >= 10;
}  // namespace

long double decodeReal(const std::uint8_t* b) {
  const int e = b[0];
  if (e == 0) return 0.0L;
  const std::uint64_t f = std::uint64_t{b[1]} | std::uint64_t{b[2]} << 8 |
                          std::uint64_t{b[3]} << 16 | std::uint64_t{b[4]} << 24 |
                          std::uint64_t{static_cast<std::uint8_t>(b[5] & 0x7F)} << 32;
  if constexpr (kX87Layout) {
    const std::uint64_t significand = std::uint64_t{1} << 63 | f << 24;
    const auto signAndExponent =
        static_cast<std::uint16_t>((b[5] & 0x80 ? 0x8000 : 0) | (e - 129 + 16383));
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &signAndExponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  const long double magnitude =
      std::ldexp(static_cast<long double>((std::uint64_t{1} << 39) | f), e - 129 - 39);
  return (b[5] & 0x80) ? -magnitude : magnitude;
}

bool encodeRealInRange(long double value, std::uint8_t* b) noexcept {
  if (!std::isfinite(value)) return false;
  std::memset(b, 0, 6);
  if (value == 0.0L) return true;
  const bool negative = std::signbit(value);
  // value = 0.significand * 2^exp2, the significand cut to its top 40 bits and rounded by the
  // first bit cut off (nearest, ties away from zero).
  int exp2 = 0;
  std::uint64_t significand = 0;
  bool roundUp = false;
  if constexpr (kX87Layout) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    std::uint64_t bits;
    std::uint16_t signAndExponent;
    std::memcpy(&bits, bytes, 8);
    std::memcpy(&signAndExponent, bytes + 8, 2);
    const int exponent = signAndExponent & 0x7FFF;
    if (exponent == 0) return true;  // far below the smallest Real
    exp2 = exponent - 16382;
    significand = bits >> 24;
    roundUp = (bits & 0xFFFFFF) >= 0x800000;
  } else {
    const long double fraction = std::frexp(std::fabs(value), &exp2);  // [0.5, 1)
    // 40 significant bits: the product is exact in 64 bits, so the remainder is exact too.
    const long double scaled = std::ldexp(fraction, 40);
    significand = static_cast<std::uint64_t>(scaled);
    roundUp = scaled - static_cast<long double>(significand) >= 0.5L;
  }
  if (roundUp) ++significand;
  int biased = exp2 + 128;
  if (significand == (std::uint64_t{1} << 40)) {
    significand >>= 1;
    ++biased;
  }
  if (biased <= 0) return true;
  if (biased > 255) return false;
  const std::uint64_t f = significand & ((std::uint64_t{1} << 39) - 1);
  b[0] = static_cast<std::uint8_t>(biased);
  b[1] = static_cast<std::uint8_t>(f);
  b[2] = static_cast<std::uint8_t>(f >> 8);
  b[3] = static_cast<std::uint8_t>(f >> 16);
  b[4] = static_cast<std::uint8_t>(f >> 24);
  b[5] = static_cast<std::uint8_t>((f >> 32) | (negative ? 0x80 : 0));
  return true;
}

void encodeReal(long double value, std::uint8_t* b) {
  if (!encodeRealInRange(value, b)) throw RealOverflow();
}

std::optional<long double> roundToRealInRange(long double value) noexcept {
  std::uint8_t b[6];
  if (!encodeRealInRange(value, b)) return std::nullopt;
  return decodeReal(b);
}

long double roundToReal(long double value) {
  const std::optional<long double> rounded = roundToRealInRange(value);
  if (!rounded) throw RealOverflow();
  return *rounded;
}
