#pragma once

#include <string>

// The program as a user types it into a console of this system so that this very program runs.
// On Windows: its full path in quotes (nothing puts it on the command path for certain).
// Elsewhere: its bare name where the command path (pathVariable, the value of PATH) finds this
// file under that name first, otherwise its full path, quoted for the shell where it needs it.
std::string typedCommand(const std::string& programPath, const std::string& pathVariable);

// The same for the running process, with its own PATH.
std::string typedCommandOfRunningProgram(const std::string& programPath);
