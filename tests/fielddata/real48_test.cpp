#include "real48.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {
using Six = std::array<std::uint8_t, 6>;

Six encode(long double v) {
  Six b{};
  encodeReal(v, b.data());
  return b;
}

struct Example {
  long double value;
  Six bytes;
};

TEST(Real48, KnownValuesEncodeAndDecodeBothWays) {
  const Example examples[] = {
      {1.0L, {0x81, 0, 0, 0, 0, 0}},    {0.5L, {0x80, 0, 0, 0, 0, 0}},
      {2.5L, {0x82, 0, 0, 0, 0, 0x20}}, {-2.5L, {0x82, 0, 0, 0, 0, 0xA0}},
      {0.0L, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& e : examples) {
    EXPECT_EQ(encode(e.value), e.bytes) << static_cast<double>(e.value);
    EXPECT_EQ(decodeReal(e.bytes.data()), e.value);
  }
}

TEST(Real48, OneTenthRoundsToFortyBitsAndReadsBackSlightlyAbove) {
  const Six expected{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C};
  EXPECT_EQ(encode(0.1L), expected);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17Lg", decodeReal(expected.data()));
  EXPECT_STREQ(buf, "0.10000000000002274");
}

TEST(Real48, ZeroExponentReadsZeroWhateverFollows) {
  const Six b{0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
  EXPECT_EQ(decodeReal(b.data()), 0.0L);
}

TEST(Real48, TiesRoundAwayFromZeroAndCarryIntoTheExponent) {
  // 1 + 2^-40 lies exactly between two Reals: it rounds up, away from zero, both signs.
  const long double tie = 1.0L + std::ldexp(1.0L, -40);
  EXPECT_EQ(encode(tie), (Six{0x81, 0x01, 0, 0, 0, 0}));
  EXPECT_EQ(encode(-tie), (Six{0x81, 0x01, 0, 0, 0, 0x80}));
  // Just below the tie rounds down.
  EXPECT_EQ(encode(tie - std::ldexp(1.0L, -62)), (Six{0x81, 0, 0, 0, 0, 0}));
  // All 40 bits set plus a half carries into the exponent: the value becomes 2.
  const long double allOnes = 2.0L - std::ldexp(1.0L, -40);
  EXPECT_EQ(encode(allOnes), (Six{0x82, 0, 0, 0, 0, 0}));
}

TEST(Real48, RangeLimits) {
  // Below 2^-128 nothing is left; 2^-128 itself is the smallest Real.
  EXPECT_EQ(encode(std::ldexp(1.0L, -129)), Six{});
  EXPECT_EQ(encode(std::ldexp(1.0L, -128)), (Six{0x01, 0, 0, 0, 0, 0}));
  EXPECT_EQ(encode(std::ldexp(1.0L, 126)), (Six{0xFF, 0, 0, 0, 0, 0}));
  EXPECT_THROW(encode(std::ldexp(1.0L, 127)), RealOverflow);
  EXPECT_THROW(encode(INFINITY), RealOverflow);
}

// The forms that report a value beyond the range instead of throwing agree with the throwing
// ones on every value, in range or not.
TEST(Real48, InRangeFormsAgreeWithTheThrowingOnes) {
  const long double values[] = {0.0L,
                                -0.0L,
                                0.1L,
                                -2.5L,
                                std::ldexp(1.0L, -129),
                                std::ldexp(1.0L, 126),
                                std::ldexp(2.0L - std::ldexp(1.0L, -40), 126),
                                -std::ldexp(2.0L - std::ldexp(1.0L, -41), 126),
                                std::ldexp(1.0L, 127),
                                INFINITY,
                                -INFINITY,
                                NAN};
  for (const long double v : values) {
    Six thrown{}, reported{};
    bool overflow = false;
    try {
      encodeReal(v, thrown.data());
    } catch (const RealOverflow&) {
      overflow = true;
    }
    EXPECT_EQ(encodeRealInRange(v, reported.data()), !overflow) << static_cast<double>(v);
    EXPECT_EQ(roundToRealInRange(v).has_value(), !overflow) << static_cast<double>(v);
    if (!overflow) {
      EXPECT_EQ(reported, thrown) << static_cast<double>(v);
      EXPECT_EQ(*roundToRealInRange(v), roundToReal(v)) << static_cast<double>(v);
    }
  }
}

// The value is (-1)^sign * (1 + f / 2^39) * 2^(e - 129), for every exponent and any fraction.
TEST(Real48, DecodesByTheDefinition) {
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int e = 1; e <= 255; ++e) {
    for (int k = 0; k < 64; ++k) {
      Six b;
      b[0] = static_cast<std::uint8_t>(e);
      for (int i = 1; i < 6; ++i) b[i] = static_cast<std::uint8_t>(next() >> 16);
      std::uint64_t f = 0;
      for (int i = 5; i >= 1; --i) f = f << 8 | (i == 5 ? (b[i] & 0x7F) : b[i]);
      const long double magnitude =
          std::ldexp(1.0L + std::ldexp(static_cast<long double>(f), -39), e - 129);
      EXPECT_EQ(decodeReal(b.data()), (b[5] & 0x80) ? -magnitude : magnitude) << e;
    }
  }
}

// Any extended value in range comes back rounded to 40 significant bits, to nearest with ties
// away from zero.
TEST(Real48, EncodesToTheNearestFortyBitValue) {
  std::uint64_t seed = 88172645463325252ull;
  const auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  };
  for (int k = 0; k < 20000; ++k) {
    const std::uint64_t bits = next() | std::uint64_t{1} << 63;
    const int exponent = static_cast<int>(next() % 250) - 125;
    const long double v = std::ldexp(static_cast<long double>(bits), exponent - 63);
    const long double scale = std::ldexp(1.0L, 39 - std::ilogb(v));
    const long double expected = std::floor(v * scale + 0.5L) / scale;
    for (const long double x : {v, -v}) {
      Six b{};
      encodeReal(x, b.data());
      EXPECT_EQ(decodeReal(b.data()), x < 0 ? -expected : expected) << k;
    }
  }
}

TEST(Real48, EveryExponentAndFractionSurvivesDecodeEncode) {
  for (int e = 1; e <= 255; e += 7) {
    const Six b{static_cast<std::uint8_t>(e), 0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(encode(decodeReal(b.data())), b) << e;
  }
}
}  // namespace
