#pragma once

#include <string>

// What the system tells of the user running the program and of the folders it names for them.

// The value of an environment variable; "" when it is not set.
std::string environmentValue(const std::string& name);
// The user's home folder: $HOME, else the user database's; on Windows %USERPROFILE%.
std::string homeFolder();
// True when the current user may create files in the folder, as the system answers it (a
// read-only mount is not writable, not even for root).
bool folderWritable(const std::string& folder);

// The folders Windows names for programs and for the user; "" where the system names none.
enum class KnownFolder { ProgramFiles, ProgramFilesX86, RoamingAppData, LocalAppData, Documents };
std::string knownFolder(KnownFolder which);
