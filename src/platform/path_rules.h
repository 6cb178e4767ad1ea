#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How this system writes paths. Windows puts "\" between folder and name and takes "/" as well
// when a path is taken apart; a path may start with a drive ("C:\") or a share
// ("\\server\share\") there.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

bool isPathSeparator(char c);
// Where the last separator stands, or npos.
std::size_t lastSeparator(std::string_view path);
// The length of the root a path starts with ("/", "C:\", "C:", "\\server\share\"); 0 for a
// relative path.
std::size_t rootLength(std::string_view path);
bool endsWithSeparator(std::string_view path);
// The path without separators at its end; a root keeps its own.
std::string withoutTrailingSeparators(std::string path);
