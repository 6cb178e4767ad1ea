#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "text_error.h"

// The 6-byte Real of the record files: byte 0 the exponent biased by 129 (0 means zero), bytes
// 1..5 a 39-bit fraction with the sign in the top bit of byte 5. Arithmetic is done in extended
// precision, so long double must carry a 64-bit significand.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "extended precision (64-bit significand) is required");

class RealOverflow : public TextError {
 public:
  RealOverflow() : TextError("Gleitkommaüberlauf") {}
};

long double decodeReal(const std::uint8_t* bytes);
// Rounds to the 40-bit significand (nearest, ties away from zero). Values below 2^-128 become
// zero; values beyond the largest Real throw RealOverflow.
void encodeReal(long double value, std::uint8_t* bytes);
// As encodeReal, for callers that expect values beyond the largest Real (running sums): false
// for those, with the bytes left unspecified, and no exception.
bool encodeRealInRange(long double value, std::uint8_t* bytes) noexcept;
// The value as a Real would hold it; beyond the largest Real, RealOverflow.
long double roundToReal(long double value);
// The same, with nothing beyond the largest Real instead of the exception.
std::optional<long double> roundToRealInRange(long double value) noexcept;
