#pragma once

#include <cstdint>

#include "text.h"

// Pieces of the store's log lines and boxes.
inline Text yearText(std::int32_t year) {
  return numberText(year);
}
inline Text shown(const std::string& path) {
  return pathText(path);
}
