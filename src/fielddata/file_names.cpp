#include <algorithm>

#include "file_error.h"
#include "file_services.h"
#include "path_rules.h"
#include "records.h"

std::string SchlagFileName(HarvestYear year) {
  return "SCHL" + std::to_string(year) + ".DAT";
}
std::string ArbeitFileName(HarvestYear year) {
  return "ARB" + std::to_string(year) + ".DAT";
}
std::string FlurFileName(HarvestYear year) {
  return "FLUR" + std::to_string(year) + ".DAT";
}

std::size_t recordSizeOfFile(const std::string& name) {
  if (startsWithFolded(name, "SCHL")) return SchlagLayout::Size;
  if (startsWithFolded(name, "ARB")) return ArbeitLayout::Size;
  if (startsWithFolded(name, "FLUR")) return FlurLayout::Size;
  return kVerpaechRecSize;
}

std::vector<HarvestYear> yearsWithFieldFile(const std::string& folder) {
  std::vector<HarvestYear> years;
  std::vector<std::string> names;
  try {
    names = listFolderNames(folder);
  } catch (const FileError&) {
    return years;  // no folder, or none we may look into: no years to offer
  }
  for (const std::string& name : names) {
    // The names SchlagFileName gives, in any case (as a load finds them): no sign, no leading
    // zeros.
    const std::string folded = foldedName(name);
    if (folded.size() < 9 || folded.size() > 13 || folded.compare(0, 4, "SCHL") != 0 ||
        folded.compare(folded.size() - 4, 4, ".DAT") != 0)
      continue;
    const std::string digits = name.substr(4, name.size() - 8);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (digits.size() > 1 && digits[0] == '0'))
      continue;
    const int year = std::stoi(digits);
    if (year <= 65535 && fileExists(pathIn(folder, name)))
      years.push_back(static_cast<HarvestYear>(year));
  }
  // Names that differ only in case give their year once; its load tells the clash.
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  return years;
}

std::optional<HarvestYear> defaultYear(const std::string& folder) {
  const std::vector<HarvestYear> years = yearsWithFieldFile(folder);
  if (years.empty()) return std::nullopt;
  return years.back();
}
