#pragma once

#include <cstdint>

// Little-endian fields inside record bytes, independent of the host's byte order.
namespace le {
inline std::uint16_t getU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t getI16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(getU16(p));
}
inline void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putI16(std::uint8_t* p, std::int16_t v) {
  putU16(p, static_cast<std::uint16_t>(v));
}
}  // namespace le
