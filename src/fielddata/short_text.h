#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A short text of n: a length byte, then n character bytes of which the first "length" count.
// Readers take at most n characters whatever the length byte says.
std::string readShortText(const std::uint8_t* field, int n);
// Stores text (cut to n characters); the unused character bytes keep what they held.
void writeShortText(std::uint8_t* field, int n, std::string_view text);
