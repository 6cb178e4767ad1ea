#pragma once

#include <cstdint>
#include <string>

#include "cp1252.h"

// Pieces of the store's log lines and boxes.
inline std::string yearText(std::int32_t year) {
  return std::to_string(year);
}
// Paths are native (UTF-8); texts for the log and the boxes are Windows-1252.
inline std::string shown(const std::string& path) {
  return utf8ToCp1252(path);
}
