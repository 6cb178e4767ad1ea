#pragma once

#include <windows.h>

#include "system_calls.h"

namespace sys {
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What stat tells of an open handle or a name; linksAsSuch: a reparse point is told as a link.
int statusOfHandle(HANDLE h, Status& out, bool linksAsSuch);
int statusOfPath(const char* path, Status& out, bool linksAsSuch);
// Sets errno for a call on path that failed with GetLastError(), as a POSIX system would have
// answered it, and returns -1.
int failOnPath(const char* path);
}  // namespace sys
