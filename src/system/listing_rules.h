#pragma once

#include <string>

// What a user's listing of a folder leaves out, on this system.

// The start of every name this program gives its own files and folders in a data folder.
inline constexpr const char* kOwnNamePrefix = ".schlagmerge";

// Whether a user's listing of the folder leaves the name out: a name of our own (the history,
// the lock, the journal, temporary files) on every system, a name starting with "." where that
// hides it, and what the system marks hidden (Windows' hidden attribute).
bool hiddenFromUser(const std::string& folder, const std::string& name);
