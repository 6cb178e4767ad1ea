// What the system tells of the running program on POSIX systems: its file and its arguments.
#include <unistd.h>

#include <climits>

#include "program_arguments.h"
#include "program_info.h"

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
