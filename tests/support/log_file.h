#pragma once

// How this system's log files hold their lines, told here apart from the code that writes them:
// on Windows Windows-1252 with CR LF, elsewhere UTF-8 with LF.
#include <string>
#include <vector>

#include "cp1252.h"

#ifdef _WIN32
inline const std::string kLogEol = "\r\n";
#else
inline const std::string kLogEol = "\n";
#endif

// A log file's bytes as UTF-8.
inline std::string logTextAsUtf8(const std::string& fileBytes) {
#ifdef _WIN32
  return cp1252ToUtf8(fileBytes);
#else
  return fileBytes;
#endif
}

// The lines of a log file's bytes in UTF-8, without their ends. A last line without its end is
// kept as it is, so that a comparison shows it.
inline std::vector<std::string> logLinesOf(const std::string& fileBytes) {
  const std::string text = logTextAsUtf8(fileBytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(kLogEol, start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + kLogEol.size();
  }
  return lines;
}
