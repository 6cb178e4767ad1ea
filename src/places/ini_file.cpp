/*
 * Edits an INI text as a list of lines, each kept with its own line end, so that joining them
 * gives back the bytes that were read. The constructor splits the file; reads and writes then look
 * up a section header, next a key below it, and parse the line's text at that moment. Writes
 * change lines_ in memory and set changed_, and save() joins the lines into the new file. A failed
 * read is kept in readError_: the list stays empty, and save() throws.
 */
#include "ini_file.h"

#include <cerrno>
#include <climits>
#include <string_view>

#include "file_error.h"
#include "file_services.h"
#include "system_calls.h"
#include "temp_file.h"

namespace {
// The result points into the caller's text, so it is valid only while that text is neither changed
// nor freed.
std::string_view trim(std::string_view s) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only a to z are folded, 'a' (97) to 'A' (65); other bytes, such as those of umlauts, must
    // match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "[name]" -> name; anything else -> npos-like empty optional.
bool sectionName(std::string_view line, std::string_view& name) {
  const std::string_view t = trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  // The first ']' ends the name and what follows it is ignored: "[A] x" is the header of section
  // A.
  const auto close = t.find(']');
  if (close == std::string_view::npos) return false;
  name = trim(t.substr(1, close - 1));
  return true;
}

bool keyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  const std::string_view t = trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return false;
  // The first '=' splits the line, so "a=b=c" has the key "a" and the value "b=c".
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(t.substr(0, eq));
  value = trim(t.substr(eq + 1));
  return true;
}

bool parseInteger(std::string_view s, std::int32_t& out) {
  s = trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  // The sign is gone by now, so "-0x10" gives -16. A bare "0x" stays decimal and fails at the 'x'.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (const char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    // Checked after each digit, v stays within 32 bits, so the next multiplication cannot overflow
    // its 64 bits.
    if (v > 0xFFFFFFFFull) return false;
  }
  if (base == 10) {
    // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not. Negating
    // in 64 bits keeps that case from overflowing.
    const std::uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (v > limit) return false;
    out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(v))
                   : static_cast<std::int32_t>(v);
  } else {
    // Hexadecimal covers all 32 bits, as two's complement.
    const auto bits = static_cast<std::uint32_t>(v);
    // 0xFFFFFFFF gives -1, and so does -0x1, because the unsigned subtraction wraps around.
    out = static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  return true;
}

// Reads the whole file into data; returns the file layer's text for a file that exists but could
// not be read whole (a missing file reads as empty).
std::optional<Text> readAll(const std::string& path, std::string& data) {
  // Testing for the name first keeps a missing file, which may be created by save(), apart from
  // one that exists and must not be replaced.
  if (!nameExists(path)) return std::nullopt;
  try {
    data = readInputFile(path);
    return std::nullopt;
  } catch (const FileError& e) {
    return e.text();
  }
}
}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  std::string data;
  readError_ = readAll(path_, data);
  if (readError_) return;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t i = start;
    while (i < data.size() && data[i] != '\r' && data[i] != '\n') ++i;
    Line line{data.substr(start, i - start), {}};
    if (i < data.size()) {
      // "\r\n" counts as one line end, a lone '\r' or '\n' as one too. "a\r\nb" becomes "a" with
      // "\r\n" and "b" with an empty end.
      const bool crlf = data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n';
      line.end = data.substr(i, crlf ? 2 : 1);
      i += crlf ? 2 : 1;
    }
    lines_.push_back(std::move(line));
    start = i;
  }
}

long IniFile::findSection(const std::string& section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (sectionName(lines_[i].text, name) && sameName(name, section)) return static_cast<long>(i);
  }
  return -1;
}

// header must be a found index, not -1. The search stops at the next header, so a key of the same
// name in another section is not taken.
long IniFile::findKey(long header, const std::string& key) const {
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
    std::string_view name, k, v;
    if (sectionName(lines_[i].text, name)) break;
    if (keyOf(lines_[i].text, k, v) && sameName(k, key)) return static_cast<long>(i);
  }
  return -1;
}

// Blank lines and comments after the last key stay below the new one. In a section without keys
// the new line goes directly under the header.
long IniFile::sectionInsertPoint(long header) const {
  long last = header;
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines_.size(); ++i) {
    std::string_view name, k, v;
    if (sectionName(lines_[i].text, name)) break;
    if (keyOf(lines_[i].text, k, v)) last = static_cast<long>(i);
  }
  return last + 1;
}

std::optional<std::string> IniFile::readString(const std::string& section,
                                               const std::string& key) const {
  const long header = findSection(section);
  if (header < 0) return std::nullopt;
  const long at = findKey(header, key);
  if (at < 0) return std::nullopt;
  std::string_view k, v;
  keyOf(lines_[static_cast<std::size_t>(at)].text, k, v);
  return std::string(v);
}

std::int32_t IniFile::readInteger(const std::string& section, const std::string& key,
                                  std::int32_t defaultValue) const {
  const std::optional<std::string> text = readString(section, key);
  std::int32_t value;
  // value is set only when parseInteger succeeds, so it is read only then.
  return text && parseInteger(*text, value) ? value : defaultValue;
}

void IniFile::writeInteger(const std::string& section, const std::string& key, std::int64_t value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
  const std::string text = key + "=" + value;
  long header = findSection(section);
  if (header < 0) {
    changed_ = true;
    // A last line without its end gets one, so the new section starts on a line of its own.
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = "\r\n";
    lines_.push_back({"[" + section + "]", "\r\n"});
    lines_.push_back({text, "\r\n"});
    return;
  }
  const long at = findKey(header, key);
  if (at >= 0) {
    std::string& line = lines_[static_cast<std::size_t>(at)].text;
    std::string_view k, v;
    keyOf(line, k, v);
    // The key keeps its spelling; writing back the value it already has leaves its line as it
    // is, blanks and all.
    if (v != value) {
      // k and v point into line, so the key is copied into a new string before line is
      // overwritten.
      line = std::string(k) + "=" + value;
      changed_ = true;
    }
    return;
  }
  changed_ = true;
  const long insert = sectionInsertPoint(header);
  // insert is at least 1, as it lies after the header, so there is a line before it. Without a
  // line end there, the new key would run on in the same line. The reference is not used after the
  // insertion, which may move the lines.
  auto& before = lines_[static_cast<std::size_t>(insert - 1)];
  if (before.end.empty()) before.end = "\r\n";
  lines_.insert(lines_.begin() + insert, Line{text, "\r\n"});
}

void IniFile::save() const {
  // The lines of a file that could not be read are not the file's; writing them would destroy it.
  if (readError_) throw FileError(*readError_);
  std::string data;
  for (const Line& l : lines_) data += l.text + l.end;
  writeFileAtomically(path_, data.data(), data.size());
}
