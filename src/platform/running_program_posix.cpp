// What the system tells of the running program on POSIX systems: its file, its arguments, and
// where it keeps its files (beside itself when it may write there, otherwise in the user's XDG
// folders).
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "file_error.h"
#include "file_services.h"
#include "program_arguments.h"
#include "program_info.h"
#include "program_places.h"

namespace {
std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
    return pw->pw_dir;
  return "/";
}

}  // namespace

bool folderWritable(const std::string& folder) {
  // Making a file needs the right to write and to enter the folder.
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

PlaceSources systemPlaceSources() {
  return {[](const std::string& name) -> std::string {
            if (name == "HOME") return homeFolder();
            const char* value = std::getenv(name.c_str());
            return value != nullptr ? value : "";
          },
          folderWritable, readTextOrNothing};
}

ProgramPlaces runningProgramPlaces() {
  return programPlaces(runningProgramPath(), systemPlaceSources());
}

std::string runningProgramPath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

// Terminals here take UTF-8 as they are.
void useUtf8Console() {}
