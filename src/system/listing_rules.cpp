/*
 * Judges by the name first, and asks the system for the file's attributes only when the name alone
 * does not hide it.
 */
#include "listing_rules.h"

#ifdef _WIN32
#include <windows.h>

#include "windows_support.h"
#endif

#include "path_rules.h"

namespace {
bool markedHidden([[maybe_unused]] const std::string& path) {
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  // A name whose attributes cannot be read counts as visible.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
#else
  return false;
#endif
}
}  // namespace

bool hiddenFromUser(const std::string& folder, const std::string& name) {
  return startsWithFolded(name, kOwnNamePrefix) || (kDotNamesHidden && name.starts_with('.')) ||
         markedHidden(pathIn(folder, name));
}
