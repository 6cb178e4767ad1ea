#pragma once

#include <cstdint>
#include <string>

// The three log settings of section "Logging", at the widths the program keeps them; the
// member initialisers are the defaults for a missing or unreadable value.
struct LogSettings {
  std::uint16_t level = 3;        // one bit per level, see ULogging
  std::int32_t fileSize = 50000;  // bytes a current log file may hold before it is rotated
  std::uint16_t fileCount = 4;    // rotated generations kept; 0 never rotates
};

// The most rotated generations kept, whatever the INI file asks: each rotation moves every
// generation there is, and with a size limit of 0 each line rotates, so tens of thousands of
// generations would make every line cost as many renames (and fill the log folder with files).
// A hundred generations of the default size are 5 MB of history.
inline constexpr std::uint16_t kMaxLogFileCount = 100;

// Reads the settings from the INI file and writes them back as kept (Count no higher than
// kMaxLogFileCount), so that the file always shows the values in force; a file that shows them
// already is left as it is, not written again. An INI file that is a
// symbolic link is read but never written: neither the link nor the file it leads to changes. A
// file that cannot be written still gives the values read; one that cannot be read gives the
// defaults and is left alone. makeFolder creates the INI file's folder first, for a settings folder
// of the user's that may not be there yet.
LogSettings loadLogSettings(const std::string& iniPath, bool makeFolder);
