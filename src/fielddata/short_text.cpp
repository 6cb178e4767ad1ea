#include "short_text.h"

#include <algorithm>
#include <cstring>

Text readShortText(const std::uint8_t* field, int n) {
  const int len = std::min<int>(field[0], n);
  return Text::fromCp1252(
      std::string(reinterpret_cast<const char*>(field + 1), static_cast<std::size_t>(len)));
}

void writeShortText(std::uint8_t* field, int n, const Text& text) {
  const std::size_t len = std::min<std::size_t>(text.size(), static_cast<std::size_t>(n));
  field[0] = static_cast<std::uint8_t>(len);
  // An empty text may have no characters to point at at all.
  if (len != 0) std::memcpy(field + 1, text.cp1252().data(), len);
}
