#pragma once

#include <string>
#include <vector>

// The roots a folder browser offers as drives, sorted: the drive letters on Windows ("C:\"), the
// folders that volumes are mounted on elsewhere ("/" always among them).
std::vector<std::string> driveRoots();

// The mount points a mount table text (as /proc/self/mounts gives it) names, with the octal
// escapes of blanks and tabs undone, in the order of the text.
std::vector<std::string> mountPointsFromTable(const std::string& table);
