/*
 * Reports the version fixed at compile time and swaps file extensions as plain text.
 */
#include "program_info.h"

#include "path_rules.h"

std::optional<ProductVersion> productVersion() {
  return ProductVersion{SCHLAGMERGE_VERSION_MAJOR, SCHLAGMERGE_VERSION_MINOR,
                        SCHLAGMERGE_VERSION_PATCH, SCHLAGMERGE_VERSION_TWEAK};
}

std::string replaceExtension(const std::string& path, std::string_view ext) {
  const auto slash = lastSeparator(path);
  const auto dot = path.rfind('.');
  // In "a.b/c" the dot stands before the slash, so ".log" is appended, giving "a.b/c.log".
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? path.substr(0, dot) : path) + std::string(ext);
}
