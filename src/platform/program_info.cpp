/*
 * Finds the running executable, reports the version set at compile time and swaps file extensions.
 */
#include "program_info.h"

#include <unistd.h>

#include <climits>

std::string runningProgramPath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminating zero, so the length must come from n.
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::optional<ProductVersion> productVersion() {
  return ProductVersion{SCHLAGMERGE_VERSION_MAJOR, SCHLAGMERGE_VERSION_MINOR,
                        SCHLAGMERGE_VERSION_PATCH, SCHLAGMERGE_VERSION_TWEAK};
}

std::string replaceExtension(const std::string& path, std::string_view ext) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot in a folder name does not count: "/a.d/list" with ".txt" gives "/a.d/list.txt".
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? path.substr(0, dot) : path) + std::string(ext);
}
