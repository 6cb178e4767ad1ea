#pragma once

#include <string>
#include <string_view>

// Windows-1252 is the text encoding of records, messages and log files; the screen and the
// terminal speak UTF-8. The five codes Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D) map
// to the C1 controls of the same number, so every byte survives a round trip.

std::string cp1252ToUtf8(std::string_view text);
// Characters Windows-1252 cannot hold, and malformed UTF-8, become "?".
std::string utf8ToCp1252(std::string_view text);
