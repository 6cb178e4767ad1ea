#pragma once

#include <cstdint>

#include "text.h"

// A short text of n: a length byte, then n character bytes of which the first "length" count.
// Readers take at most n characters whatever the length byte says.
Text readShortText(const std::uint8_t* field, int n);
// Stores text (cut to n characters); the unused character bytes keep what they held.
void writeShortText(std::uint8_t* field, int n, const Text& text);
