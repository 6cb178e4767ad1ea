/*
 * Builds log file names from the program's file name and reads a rotated file's number back out of
 * such a name.
 */
#include "log_paths.h"

#include <algorithm>

#include "file_services.h"
#include "program_info.h"

LogPaths::LogPaths(const ProgramPlaces& places)
    : folder_(places.logFolder), programName_(fileNameOf(places.programPath)) {}

std::string LogPaths::current(const std::string& extension) const {
  return folder_ + replaceExtension(programName_, extension);
}

std::string LogPaths::generation(int i, const std::string& extension) const {
  return folder_ + replaceExtension(programName_, "_" + std::to_string(i) + extension);
}

std::optional<int> LogPaths::generationNumber(const std::string& fileName,
                                              const std::string& extension) const {
  const std::string prefix = replaceExtension(programName_, "_");
  // At least one character must remain between prefix and extension, so the subtraction below
  // cannot wrap and digits[0] exists. "prog_12.log" has 11 characters, 5 + 4 of them fixed, which
  // leaves "12".
  if (fileName.size() <= prefix.size() + extension.size()) return std::nullopt;
  const std::string digits =
      fileName.substr(prefix.size(), fileName.size() - prefix.size() - extension.size());
  // Decimal without leading zeros, and no more digits than the largest count has.
  if (digits.size() > 5 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Five digits at most, so the number is no larger than 99999 and stoi cannot overflow.
  const int i = std::stoi(digits);
  // Up to here only lengths were compared; building the name again proves that prefix and
  // extension match too.
  if (!sameFileName(fileName, replaceExtension(programName_, "_" + digits + extension)))
    return std::nullopt;
  return i;
}
