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
class Text {
 public:
  Text() = default;
  // Literals in the source are UTF-8 and read as they are: Text t = "Bestätigen";
  template <std::size_t N>
  Text(const char (&utf8)[N]) : bytes_(utf8ToCp1252(std::string_view(utf8))) {}  // NOLINT

  // Bytes that already are Windows-1252 (read from a record or a file).
  static Text fromCp1252(std::string bytes) {
    Text t;
    t.bytes_ = std::move(bytes);
    return t;
  }
  // Text that comes as UTF-8 at run time (a library's message, an argument).
  static Text fromUtf8(std::string_view utf8) { return fromCp1252(utf8ToCp1252(utf8)); }

  const std::string& cp1252() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }
  // The first n characters (all of them when there are fewer).
  Text left(std::size_t n) const { return fromCp1252(bytes_.substr(0, n)); }

  Text& operator+=(const Text& more) {
    bytes_ += more.bytes_;
    return *this;
  }
  Text& operator+=(char c) {
    bytes_ += c;
    return *this;
  }
  friend Text operator+(Text a, const Text& b) { return a += b; }
  friend Text operator+(Text a, char c) { return a += c; }
  friend bool operator==(const Text&, const Text&) = default;
  friend std::strong_ordering operator<=>(const Text&, const Text&) = default;

 private:
  std::string bytes_;
};

// A native path as it appears in a message or a log line.
inline Text pathText(std::string_view nativePath) {
  return Text::fromUtf8(nativePath);
}
// A whole number in decimal digits.
inline Text numberText(long long n) {
  return Text::fromCp1252(std::to_string(n));
}
// Text for the screen and the terminal.
inline std::string toUtf8(const Text& text) {
  return cp1252ToUtf8(text.cp1252());
}
// Text in test failure messages and diagnostics, as UTF-8.
inline std::ostream& operator<<(std::ostream& out, const Text& text) {
  return out << toUtf8(text);
}
