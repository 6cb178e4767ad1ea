// The user and their folders on POSIX systems.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "user_folders.h"

std::string environmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return "/";
}

bool folderWritable(const std::string& folder) {
  // Making a file needs the right to write and to enter the folder.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Only Windows names such folders.
std::string knownFolder(KnownFolder) {
  return {};
}
