#pragma once

// What the Windows forms of the platform layer share: paths are UTF-8 inside the program and
// UTF-16 at the system's calls, and failures are told by errno as on POSIX systems, so that the
// file layer's texts (file_error.cpp) fit.
#include <windows.h>

#include <string>
#include <string_view>

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// The errno value that tells the same as a Windows error code.
int errnoFromWindows(DWORD error);
// Sets errno from GetLastError() and returns -1, for the calls' failure paths.
int failWithLastError();
