#include "regional.h"

#include <algorithm>
#include <cstdio>

namespace {
std::string format(const std::string& fmt, const std::tm& t) {
  char buf[128];
  const std::size_t n = std::strftime(buf, sizeof buf, fmt.c_str(), &t);
  return std::string(buf, n);
}
}  // namespace

std::string RegionalSettings::formatDate(const std::tm& t) const {
  return format(shortDateFormat, t);
}

std::string RegionalSettings::formatTime(const std::tm& t) const {
  return format(longTimeFormat, t);
}

namespace {
// The conversion for a run of one picture letter, by letter and run length (1, 2, 3, 4 or more).
std::string_view conversion(char letter, std::size_t run) {
  const std::size_t n = std::min<std::size_t>(run, 4);
  switch (letter) {
    case 'd':
      return n == 1 ? "%#d" : n == 2 ? "%d" : n == 3 ? "%a" : "%A";
    case 'M':
      return n == 1 ? "%#m" : n == 2 ? "%m" : n == 3 ? "%b" : "%B";
    case 'y':
      return n == 1 ? "%#y" : n == 2 ? "%y" : "%Y";
    case 'H':
      return n == 1 ? "%#H" : "%H";
    case 'h':
      return n == 1 ? "%#I" : "%I";
    case 'm':
      return n == 1 ? "%#M" : "%M";
    case 's':
      return n == 1 ? "%#S" : "%S";
    case 't':
      return "%p";
    case 'g':
      return "";  // the era: none in the Gregorian calendar
    default:
      return {};
  }
}
}  // namespace

std::string strftimeFromWindowsPicture(std::string_view picture) {
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      // Quoted text is taken as it is; two quotes stand for one.
      const std::size_t end = picture.find('\'', i + 1);
      const std::string_view text =
          picture.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
      if (text.empty() && end != std::string_view::npos) out += '\'';
      for (char t : text) out += t == '%' ? std::string("%%") : std::string(1, t);
      i = end == std::string_view::npos ? picture.size() : end + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    const std::string_view conv = conversion(c, run);
    if (conv.data() == nullptr) {
      out += c == '%' ? "%%" : std::string(1, c);
      run = 1;
    } else {
      out += conv;
    }
    i += run;
  }
  return out;
}

std::string formatFixed(long double value, int width, int decimals, char separator) {
  char buf[128];
  const int n = std::snprintf(buf, sizeof buf, "%*.*Lf", width, decimals, value);
  std::string s(buf,
                n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
  // The program runs in the "C" locale, so printf wrote a point.
  if (separator != '.')
    for (char& c : s)
      if (c == '.') c = separator;
  return s;
}
