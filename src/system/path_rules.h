#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conventions.h"

// How this system writes paths. Windows puts "\" between folder and name and takes "/" as well
// when a path is taken apart; a path may start with a drive ("C:\") or a share
// ("\\server\share\") there.
inline constexpr char kPathSeparator = kWindowsSystem ? '\\' : '/';

bool isPathSeparator(char c);
// Where the last separator stands, or npos.
std::size_t lastSeparator(std::string_view path);
// The length of the root a path starts with ("/", "C:\", "C:", "\\server\share\"); 0 for a
// relative path.
std::size_t rootLength(std::string_view path);
bool endsWithSeparator(std::string_view path);
// The path without separators at its end; a root keeps its own.
std::string withoutTrailingSeparators(std::string path);

// The folder part of a path, without the trailing separator ("" when there is none).
std::string folderOf(const std::string& path);
// The file name part of a path.
std::string fileNameOf(const std::string& path);
// folder + separator + name.
std::string pathIn(const std::string& folder, const std::string& name);

// Whether two file names name the same file in one folder: Windows finds a file under its name in
// any case of A to Z; elsewhere names are exact.
bool sameFileName(std::string_view a, std::string_view b);

// The name with the letters a to z turned into capitals, nothing else changed.
std::string foldedName(std::string name);
// Whether the name starts with prefix, the letters a to z in either case.
bool startsWithFolded(const std::string& name, const std::string& prefix);
