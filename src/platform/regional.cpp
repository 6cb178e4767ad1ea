/*
 * Reads date, time and decimal formats from the environment's locale through a separate locale
 * object, leaving the global one alone, and formats values with them.
 */
#include "regional.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>

RegionalSettings RegionalSettings::fromEnvironment() {
  RegionalSettings r;
  locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  // An unusable locale setting leaves the defaults in place.
  if (loc == static_cast<locale_t>(0)) return r;
  // The returned strings belong to loc, so they are copied before it is freed.
  if (const char* d = ::nl_langinfo_l(D_FMT, loc); d && *d) r.shortDateFormat = d;
  if (const char* t = ::nl_langinfo_l(T_FMT, loc); t && *t) r.longTimeFormat = t;
  // Only a separator of exactly one byte fits the char field; otherwise the point stays.
  if (const char* s = ::nl_langinfo_l(RADIXCHAR, loc); s && s[0] && !s[1])
    r.decimalSeparator = s[0];
  ::freelocale(loc);
  return r;
}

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

std::string formatFixed(long double value, int width, int decimals, char separator) {
  char buf[128];
  const int n = std::snprintf(buf, sizeof buf, "%*.*Lf", width, decimals, value);
  // snprintf returns the length it wanted, which can exceed the buffer, hence the cap at 127.
  std::string s(buf,
                n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
  // The program runs in the "C" locale, so printf wrote a point.
  if (separator != '.')
    for (char& c : s)
      if (c == '.') c = separator;
  return s;
}
