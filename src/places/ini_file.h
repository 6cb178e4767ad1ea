#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text.h"

// An INI file in the Windows format, edited in place: reading a key never changes the file, and
// writing one touches only that key's line. Other sections, keys, comments, blank lines, line
// ends and bytes stay as they were. Section and key names compare without regard to the case
// of a to z; of duplicate sections or keys the first one counts.
class IniFile {
 public:
  // Reads the file; a missing or unreadable file counts as empty. An unreadable one is never
  // saved over, though (see save()).
  explicit IniFile(std::string path);

  // The whole-number value of a key; "0x" introduces hexadecimal. A missing key, or a value that
  // is not a whole number of 32 bits, gives the default.
  std::int32_t readInteger(const std::string& section, const std::string& key,
                           std::int32_t defaultValue) const;
  // The value text of a key, without surrounding blanks.
  std::optional<std::string> readString(const std::string& section, const std::string& key) const;

  // Sets a key to a decimal number. A new key is appended to its section, a new section to the
  // end of the file. The change stays in memory until save(); a key set to the value it already
  // has is no change.
  void writeInteger(const std::string& section, const std::string& key, std::int64_t value);
  void writeString(const std::string& section, const std::string& key, const std::string& value);

  // Whether a write changed what save() would write since the file was read. Saving an
  // unchanged file rewrites the same bytes: a caller that only wants the values on disk can
  // skip it, and with it a temporary file and two disk syncs.
  bool changed() const { return changed_; }

  // Replaces the file atomically; throws FileError, also for a file that exists but could not be
  // read, which is left untouched.
  void save() const;

  const std::string& path() const { return path_; }

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", "\r" or "" for a last line without one
  };
  // Index of the section header line, or -1.
  long findSection(const std::string& section) const;
  // Index of the key line within the section starting at header, or -1.
  long findKey(long header, const std::string& key) const;
  // One past the section's last key line (where a new key goes).
  long sectionInsertPoint(long header) const;

  std::string path_;
  std::optional<Text> readError_;  // why a file that exists could not be read whole
  std::vector<Line> lines_;
  bool changed_ = false;
};
