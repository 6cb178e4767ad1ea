// The user's regional formats from the C library's locale of the environment.
#include <langinfo.h>
#include <locale.h>

#include "regional.h"

RegionalSettings RegionalSettings::fromEnvironment() {
  RegionalSettings r;
  locale_t loc = ::newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return r;
  if (const char* d = ::nl_langinfo_l(D_FMT, loc); d && *d) r.shortDateFormat = d;
  if (const char* t = ::nl_langinfo_l(T_FMT, loc); t && *t) r.longTimeFormat = t;
  if (const char* s = ::nl_langinfo_l(RADIXCHAR, loc); s && s[0] && !s[1])
    r.decimalSeparator = s[0];
  ::freelocale(loc);
  return r;
}
