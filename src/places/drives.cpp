/*
 * Turns the text of a mount table into a list of mount points, taking the second blank-separated
 * field of each line.
 */
#include "drives.h"

namespace {
// The table escapes blank, tab, newline and backslash as three octal digits after a backslash.
std::string unescaped(const std::string& field) {
  const auto octal = [&](std::size_t k) {
    return k < field.size() && field[k] >= '0' && field[k] <= '7';
  };
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // "\040" gives 0*64 + 4*8 + 0 = 32, a blank. A backslash without three octal digits after it
    // is copied as it stands.
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}
}  // namespace

std::vector<std::string> mountPointsFromTable(const std::string& table) {
  std::vector<std::string> points;
  std::size_t start = 0;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string::npos) end = table.size();
    // device, mount point, type, options, ...
    const std::string line = table.substr(start, end - start);
    start = end + 1;
    const std::size_t a = line.find(' ');
    if (a == std::string::npos) continue;
    const std::size_t b = line.find(' ', a + 1);
    // Unescaping comes after the split, since an unescaped blank would end the field too early.
    // Without a second blank, the rest of the line is taken.
    points.push_back(unescaped(line.substr(a + 1, b == std::string::npos ? b : b - a - 1)));
  }
  return points;
}
