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

// Reads the settings from the INI file and writes them back as kept, so that the file always
// shows the values in force. A file that cannot be written still gives the values read; one
// that cannot be read gives the defaults and is left alone. makeFolder creates the INI file's
// folder first, for a settings folder of the user's that may not be there yet.
LogSettings loadLogSettings(const std::string& iniPath, bool makeFolder);
