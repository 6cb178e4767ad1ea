/*
 * Checks and writes the hex form of a digest; both sides use lower-case digits, so upper case is
 * refused.
 */
#include "content_hash.h"

#include <algorithm>

bool ContentHash::isHex(const std::string& text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string ContentHash::hexOf(const unsigned char* digest, std::size_t size) {
  static const char* const kDigits = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    // High half first: byte 0xAF becomes "af".
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 15];
  }
  return text;
}
