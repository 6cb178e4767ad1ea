#pragma once

#include <cstdint>
#include <ctime>

// The conventions of the system the program is built for, as constants, so that the rooms above
// this one ask for a convention instead of for a system.
#ifdef _WIN32
inline constexpr bool kWindowsSystem = true;
#else
inline constexpr bool kWindowsSystem = false;
#endif

// Windows finds a file under its name in any case; elsewhere names are exact.
inline constexpr bool kNamesIgnoreCase = kWindowsSystem;
// Names starting with "." are hidden from a user's listing (the history among them), except on
// Windows, where hiding is an attribute.
inline constexpr bool kDotNamesHidden = !kWindowsSystem;
// The end of a line in a text file the user opens with the system's own tools.
inline constexpr const char* kTextLineEnd = kWindowsSystem ? "\r\n" : "\n";
// Whether text files are written in Windows-1252 (Windows' own code page) or in UTF-8.
inline constexpr bool kTextFilesInCp1252 = kWindowsSystem;

// The local calendar time of a moment given in seconds since the epoch.
std::tm localTimeOf(std::int64_t unixTime);
