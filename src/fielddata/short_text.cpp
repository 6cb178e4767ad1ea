#include "short_text.h"

#include <algorithm>
#include <cstring>

std::string readShortText(const std::uint8_t* field, int n) {
  const int len = std::min<int>(field[0], n);
  return std::string(reinterpret_cast<const char*>(field + 1), static_cast<std::size_t>(len));
}

void writeShortText(std::uint8_t* field, int n, std::string_view text) {
  const std::size_t len = std::min<std::size_t>(text.size(), static_cast<std::size_t>(n));
  field[0] = static_cast<std::uint8_t>(len);
  // An empty text may have no characters to point at at all.
  if (len != 0) std::memcpy(field + 1, text.data(), len);
}
