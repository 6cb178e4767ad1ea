#pragma once

#include <string>
#include <string_view>

// Windows-1252 is the text encoding of records, messages and log files; the screen and the
// terminal speak UTF-8. The five codes Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D) map
// to the C1 controls of the same number, so every byte survives a round trip.

std::string cp1252ToUtf8(std::string_view text);
// Characters Windows-1252 cannot hold, and malformed UTF-8, become "?".
std::string utf8ToCp1252(std::string_view text);

// UTF-8 text spelled in Windows-1252, and where that loses characters, the text as given for the
// screen: one character for each byte of the Windows-1252 spelling, a malformed byte shown as
// U+FFFD (the replacement character).
struct Cp1252Spelling {
  std::string bytes;
  std::string exact;  // UTF-8; empty when bytes spell every character
};
Cp1252Spelling spellInCp1252(std::string_view text);
