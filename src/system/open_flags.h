#pragma once

// The open flags and error numbers the file layer speaks, on every system. Windows' C library
// knows only some of them; the others get values of their own there, which only the Windows file
// system (windows_file_system.cpp) interprets: it opens files itself and never hands these flags
// to the C library.
#include <fcntl.h>

#include <cerrno>

#ifdef _WIN32
// The C library renames stat (to _stat64, for 64-bit offsets) by a macro; every unit must see
// that renaming alike, or sys::stat gets two names.
#include <sys/stat.h>

#define O_NONBLOCK 0x010000  // no waiting: Windows does not wait on opening a file anyway
#define O_NOCTTY 0x020000    // no terminals to become controlling
#define O_NOFOLLOW 0x040000  // open a reparse point itself
#define O_DIRECTORY 0x080000
#define O_CLOEXEC 0x100000  // handles are never inherited by what the program starts
#define O_DIRECT 0x200000
#ifndef EDQUOT
#define EDQUOT 10069  // the value Windows' sockets use for it
#endif
#endif
