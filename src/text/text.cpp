/*
 * Keeps two forms of one text in step: Windows-1252 bytes and, only where these lack a character,
 * an exact UTF-8 copy. Cutting and appending change both, so byte n and UTF-8 character n stay the
 * same character; an empty exact copy means the bytes tell all.
 */
#include "text.h"

namespace {
// Bytes of the UTF-8 character that starts with lead.
std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}
}  // namespace

std::string toUtf8(const Text& text) {
  return text.exact_.empty() ? cp1252ToUtf8(text.bytes_) : text.exact_;
}

std::string withoutControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // C1 controls take two bytes in UTF-8, C2 80 to C2 9F; the pair becomes one "?".
    const bool c1 = c == 0xC2 && i + 1 < utf8.size() &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || c1) {
      out += '?';
      if (c1) ++i;
      continue;
    }
    out += utf8[i];
  }
  return out;
}

Text Text::left(std::size_t n) const {
  if (n >= bytes_.size()) return *this;
  Text t = fromCp1252(bytes_.substr(0, n));
  if (exact_.empty()) return t;
  std::size_t end = 0;
  // One step per character: for "Ω1" and n = 1, end becomes 2.
  for (std::size_t k = 0; k < n; ++k) end += utf8Length(static_cast<unsigned char>(exact_[end]));
  // The characters the encoding lacks may all lie beyond the first n.
  if (exact_.compare(0, end, cp1252ToUtf8(t.bytes_)) != 0) t.exact_ = exact_.substr(0, end);
  return t;
}

Text& Text::operator+=(const Text& more) {
  // Must come before bytes_ grows, as toUtf8(*this) may read bytes_.
  if (!exact_.empty() || !more.exact_.empty()) exact_ = toUtf8(*this) + toUtf8(more);
  bytes_ += more.bytes_;
  return *this;
}

Text& Text::operator+=(char c) {
  bytes_ += c;
  if (!exact_.empty()) exact_ += cp1252ToUtf8(std::string_view(&c, 1));
  return *this;
}
