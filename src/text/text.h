#pragma once

#include <compare>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "cp1252.h"

// Text in Windows-1252: what records hold and what boxes, protocol and log files show. It is a
// type of its own so that a native path (UTF-8 here, UTF-16 at the Windows boundary) or any
// other byte string cannot slip into a message or a record unconverted: a path becomes text only
// through pathText, and text reaches the screen or the terminal only through toUtf8.
// Text made from UTF-8 that Windows-1252 cannot spell whole (a folder named "Neu_Ω") keeps the
// characters as given beside its Windows-1252 bytes: the screen shows them exact, while records
// and files written in Windows-1252 get the bytes, "?" for what the encoding lacks.
class Text {
 public:
  Text() = default;
  // Literals in the source are UTF-8 and read as they are: Text t = "Bestätigen";
  template <std::size_t N>
  Text(const char (&utf8)[N]) : Text(fromUtf8(std::string_view(utf8))) {}  // NOLINT

  // Bytes that already are Windows-1252 (read from a record or a file).
  static Text fromCp1252(std::string bytes) {
    Text t;
    t.bytes_ = std::move(bytes);
    return t;
  }
  // Text that comes as UTF-8 at run time (a library's message, an argument, a path).
  static Text fromUtf8(std::string_view utf8) {
    Cp1252Spelling spelled = spellInCp1252(utf8);
    Text t;
    t.bytes_ = std::move(spelled.bytes);
    t.exact_ = std::move(spelled.exact);
    return t;
  }

  const std::string& cp1252() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  // The first n characters (all of them when there are fewer).
  Text left(std::size_t n) const;

  Text& operator+=(const Text& more);
  Text& operator+=(char c);
  friend Text operator+(Text a, const Text& b) { return a += b; }
  friend Text operator+(Text a, char c) { return a += c; }
  friend bool operator==(const Text&, const Text&) = default;
  friend std::strong_ordering operator<=>(const Text&, const Text&) = default;
  friend std::string toUtf8(const Text& text);

 private:
  std::string bytes_;
  // The characters as given, in UTF-8, one for each byte of bytes_, where bytes_ lack some of
  // them; empty where bytes_ spell them all.
  std::string exact_;
};

// A native path as it appears in a message or a log line.
inline Text pathText(std::string_view nativePath) {
  return Text::fromUtf8(nativePath);
}
// A whole number in decimal digits.
inline Text numberText(long long n) {
  return Text::fromCp1252(std::to_string(n));
}
// Text for the screen and the terminal, exact where the text was made from UTF-8.
std::string toUtf8(const Text& text);
// UTF-8 with every control character but the tab and the line feed (C0, DEL, and the C1 range
// some terminals obey) as a question mark: names and descriptions come from files anyone may
// write, and a terminal would take their escape sequences as orders, a window garble its lines.
std::string withoutControls(std::string_view utf8);
// Text in test failure messages and diagnostics, as UTF-8.
inline std::ostream& operator<<(std::ostream& out, const Text& text) {
  return out << toUtf8(text);
}
