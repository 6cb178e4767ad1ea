/*
 * Turns POSIX open flags into the access and creation arguments of CreateFileW, and holds the
 * process's descriptor table and the generator behind temporary names.
 */
#include "windows_descriptors.h"

#include "open_flags.h"

#include <cstdint>

namespace sys {

Descriptors& descriptors() {
  static Descriptors d;
  return d;
}

DWORD creationOf(int flags) {
  // Tested first, so O_TRUNC cannot weaken O_EXCL: CREATE_NEW fails on a taken name, which mkstemp
  // needs to try another.
  if ((flags & O_CREAT) && (flags & O_EXCL)) return CREATE_NEW;
  if ((flags & O_CREAT) && (flags & O_TRUNC)) return CREATE_ALWAYS;
  if (flags & O_CREAT) return OPEN_ALWAYS;
  if (flags & O_TRUNC) return TRUNCATE_EXISTING;
  return OPEN_EXISTING;
}

DWORD accessOf(int flags) {
  switch (flags & O_ACCMODE) {
    case O_WRONLY:
      // GENERIC_WRITE brings no right to read attributes, which open() and fstat() query through
      // the handle.
      return GENERIC_WRITE | FILE_READ_ATTRIBUTES;
    case O_RDWR:
      return GENERIC_READ | GENERIC_WRITE;
    default:
      return GENERIC_READ;
  }
}

std::string uniqueSuffix() {
  static std::uint64_t state = [] {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<std::uint64_t>(t.QuadPart) ^ (std::uint64_t{GetCurrentProcessId()} << 32);
  }();
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  state = state * 6364136223846793005u + 1442695040888963407u;
  // The low bits of such a generator repeat soonest, so 16 are dropped; the remaining 48 still
  // cover all 62^6 suffixes.
  std::uint64_t bits = state >> 16;
  std::string s;
  for (int i = 0; i < 6; ++i, bits /= 62) s += kChars[bits % 62];
  return s;
}

}  // namespace sys
