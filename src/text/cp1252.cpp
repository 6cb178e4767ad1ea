/*
 * Converts between Windows-1252 and UTF-8, one character at a time by way of its code point. One
 * table serves both directions: it is read directly for decoding and turned into a map on first
 * use for encoding. The encoder checks the UTF-8 strictly and, once something cannot be spelled,
 * keeps a second text for the screen beside the bytes.
 */
#include "cp1252.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace {
// Code points of 0x80..0x9F; the rest of the range maps to itself.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t toCodePoint(unsigned char c) {
  return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

// Three bytes are enough, as the highest code point toCodePoint yields is 0x2122. For example
// 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int fromCodePoint(char32_t cp) {
  // 0x80..0x9F is left to the map because only some of these code points have a byte: U+0081 maps
  // to 0x81, but U+0080 gives -1, its byte being taken by U+20AC.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  static const std::unordered_map<char32_t, int> reverse = [] {
    std::unordered_map<char32_t, int> m;
    for (int i = 0; i < 32; ++i) m.emplace(kHigh[i], 0x80 + i);
    return m;
  }();
  const auto it = reverse.find(cp);
  return it == reverse.end() ? -1 : it->second;
}
}  // namespace

std::string cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const char c : text) appendUtf8(out, toCodePoint(static_cast<unsigned char>(c)));
  return out;
}

Cp1252Spelling spellInCp1252(std::string_view text) {
  Cp1252Spelling s;
  std::string& out = s.bytes;
  out.reserve(text.size());
  // Set from the first character that "?" stands for on; the text before it is spelled whole.
  bool lossy = false;
  // The first loss copies everything before it into exact; from then on both texts grow together,
  // one character per byte. "A→B" gives the bytes "A?B" and the exact text "A→B".
  const auto lose = [&](std::size_t at, std::string_view shown) {
    if (!lossy) s.exact.assign(text.substr(0, at));
    lossy = true;
    s.exact += shown;
    out += '?';
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int len = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      len = 1, cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, cp = b & 0x07;
    }
    // len is still 0 for a stray continuation byte or a lead of F8 and above; a sequence cut off
    // by the end of the text fails here too, before its bytes are read.
    bool ok = len > 0 && i + len <= text.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto cb = static_cast<unsigned char>(text[i + k]);
      ok = (cb & 0xC0) == 0x80;
      cp = (cp << 6) | (cb & 0x3F);
    }
    // Overlong forms would smuggle ASCII past the check; surrogates are no characters.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      lose(i, "\xEF\xBF\xBD");
      ++i;
      continue;
    }
    const std::string_view character = text.substr(i, static_cast<std::size_t>(len));
    const int mapped = fromCodePoint(cp);
    if (mapped < 0) {
      lose(i, character);
    } else {
      out += static_cast<char>(mapped);
      if (lossy) s.exact += character;
    }
    i += static_cast<std::size_t>(len);
  }
  return s;
}

std::string utf8ToCp1252(std::string_view text) {
  return spellInCp1252(text).bytes;
}
