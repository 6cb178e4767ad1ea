// The user's regional formats as Windows' regional settings give them.
#include "regional.h"
#include "windows_support.h"

namespace {
// GetLocaleInfoEx counts the terminating null in its result, so n - 1 drops it. A failed call (0)
// and an empty value (1) both give "", which leaves the caller's default standing.
std::string localeText(LCTYPE what) {
  wchar_t buf[128];
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, buf, 128);
  return n > 1 ? narrow(std::wstring_view(buf, static_cast<std::size_t>(n - 1))) : std::string();
}
}  // namespace

RegionalSettings RegionalSettings::fromEnvironment() {
  RegionalSettings r;
  if (const std::string d = localeText(LOCALE_SSHORTDATE); !d.empty())
    r.shortDateFormat = strftimeFromWindowsPicture(d);
  if (const std::string t = localeText(LOCALE_STIMEFORMAT); !t.empty())
    r.longTimeFormat = strftimeFromWindowsPicture(t);
  // The field holds a single char, so a separator that is longer in narrow's result leaves '.' in
  // place.
  if (const std::string s = localeText(LOCALE_SDECIMAL); s.size() == 1) r.decimalSeparator = s[0];
  return r;
}
