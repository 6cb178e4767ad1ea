/*
 * Takes paths apart and joins them purely as text, without asking the file system. The splitting
 * and trimming functions measure the root with rootLength first, so that they do not cut into it.
 * Name comparison folds only a to z, so other letters stay distinct by case.
 */
#include "path_rules.h"

#include <algorithm>

bool isPathSeparator(char c) {
  return c == '/' || (kWindowsSystem && c == '\\');
}

std::size_t lastSeparator(std::string_view path) {
  // i runs one ahead of the index, so the unsigned counter can stop at 0.
  for (std::size_t i = path.size(); i > 0; --i)
    if (isPathSeparator(path[i - 1])) return i - 1;
  return std::string_view::npos;
}

std::size_t rootLength(std::string_view path) {
  if (!path.empty() && isPathSeparator(path[0])) {
#ifdef _WIN32
    // A share: two separators, the server, the share, and the separator after it.
    if (path.size() > 2 && isPathSeparator(path[1]) && !isPathSeparator(path[2])) {
      // For "\\server\share\x" the separators at 8 and 14 are counted, which makes the root 15
      // long.
      std::size_t seen = 0;
      for (std::size_t i = 2; i < path.size(); ++i)
        if (isPathSeparator(path[i]) && ++seen == 2) return i + 1;
      return path.size();
    }
#endif
    return 1;
  }
#ifdef _WIN32
  const bool letter = path.size() >= 2 && path[1] == ':' &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  // "C:\x" has a root of 3, "C:x" one of 2.
  if (letter) return path.size() > 2 && isPathSeparator(path[2]) ? 3 : 2;
#endif
  return 0;
}

bool endsWithSeparator(std::string_view path) {
  return !path.empty() && isPathSeparator(path.back());
}

std::string withoutTrailingSeparators(std::string path) {
  // "/a//" becomes "/a", while "/" keeps its only character.
  const std::size_t root = std::max<std::size_t>(rootLength(path), 1);
  while (path.size() > root && isPathSeparator(path.back())) path.pop_back();
  return path;
}

std::string folderOf(const std::string& path) {
  const auto slash = lastSeparator(path);
  if (slash == std::string::npos) return {};
  // The separator of a root ("/", "C:\\") belongs to the folder.
  const std::size_t root = rootLength(path);
  // For "/a" the slash at 0 lies inside the root of length 1, so the folder is "/"; "/a/b" gives
  // "/a".
  if (slash < root) return path.substr(0, root);
  return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const auto slash = lastSeparator(path);
  // A path ending in a separator gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string pathIn(const std::string& folder, const std::string& name) {
  // Without this, a bare name would gain a leading separator and become a path from the root.
  if (folder.empty()) return name;
  return endsWithSeparator(folder) ? folder + name : folder + kPathSeparator + name;
}

bool sameFileName(std::string_view a, std::string_view b) {
  if (!kNamesIgnoreCase) return a == b;
  return foldedName(std::string(a)) == foldedName(std::string(b));
}

std::string foldedName(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

bool startsWithFolded(const std::string& name, const std::string& prefix) {
  return name.size() >= prefix.size() &&
         foldedName(name.substr(0, prefix.size())) == foldedName(prefix);
}
