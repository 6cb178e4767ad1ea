#include "typed_command.h"

#include <algorithm>

#include "conventions.h"
#include "file_services.h"
#include "user_folders.h"

namespace {

// Characters a POSIX shell takes as they are inside a word.
bool plainForShell(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("/._-+,:@%=").find(char(c)) != std::string_view::npos || c >= 0x80;
  });
}

std::string shellQuoted(const std::string& s) {
  if (plainForShell(s)) return s;
  std::string quoted = "'";
  for (const char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The first file of that name in the folders of the command path, as the shell finds it ("" in
// PATH is the current folder, which is never a place to rely on).
std::string foundOnPath(const std::string& name, const std::string& pathVariable) {
  std::size_t start = 0;
  while (start <= pathVariable.size()) {
    std::size_t end = pathVariable.find(':', start);
    if (end == std::string::npos) end = pathVariable.size();
    const std::string folder = pathVariable.substr(start, end - start);
    if (folder.starts_with('/') && fileExists(pathIn(folder, name))) return pathIn(folder, name);
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string typedCommand(const std::string& programPath, const std::string& pathVariable) {
  if (kWindowsSystem) return '"' + programPath + '"';
  const std::string name = fileNameOf(programPath);
  const std::string found = foundOnPath(name, pathVariable);
  if (!found.empty()) {
    const auto a = fileIdentity(found), b = fileIdentity(programPath);
    if (a && b && *a == *b) return name;
  }
  return shellQuoted(programPath);
}

std::string typedCommandOfRunningProgram(const std::string& programPath) {
  return typedCommand(programPath, environmentValue("PATH"));
}
