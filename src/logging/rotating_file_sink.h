#pragma once

#include <cstdint>
#include <string>

#include "log_line_format.h"
#include "log_paths.h"

// When the current log file moves to its first generation.
struct RotationLimits {
  std::int32_t fileSize;    // a file of more bytes than this is rotated
  std::uint16_t fileCount;  // generations kept; 0 never rotates, not even when forced

  bool due(std::uint64_t currentSize, bool force) const {
    const bool tooLarge =
        static_cast<std::int64_t>(currentSize) > static_cast<std::int64_t>(fileSize);
    return (tooLarge || force) && fileCount >= 1;
  }
};

// Log files that rotate by size. Each line measures the current file, rotates it when due,
// then opens, appends and closes it: nothing stays open or cached between lines, so a line
// is in the file when write returns and the next one finds the file as it is. A failure anywhere
// loses that line in silence; rotation that fails still lets the line be written.
class RotatingFileSink {
 public:
  RotatingFileSink(LogPaths paths, LogLineFormat format);

  // Appends text as one line to the files of the extension (".log"); force rotates the
  // current file whatever its size. Never fails towards the caller.
  void write(const Text& text, const std::string& extension, RotationLimits limits, bool force);

  const LogPaths& paths() const { return paths_; }
  const LogLineFormat& format() const { return format_; }

 private:
  // True when it found the current file a plain file and left it where it was.
  bool rotate(const std::string& extension, RotationLimits limits, bool force);
  // currentStays: what rotate() returned. A current file that is there needs neither its folder
  // made nor a second look at its name before it is opened (with O_NOFOLLOW, as always).
  void append(const Text& text, const std::string& extension, bool currentStays);

  LogPaths paths_;
  LogLineFormat format_;
};
