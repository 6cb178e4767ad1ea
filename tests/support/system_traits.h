#pragma once

// What the system the tests run on offers. Windows has no FIFOs or device files, no permission
// bits (an access list per file instead), and names that differ only in case are one name there;
// the tests of those things run on POSIX systems and skip on Windows with the reason.
#ifdef _WIN32
inline constexpr bool kPermissionBits = false;
// Wine makes no symbolic links ("Function not implemented").
inline constexpr bool kSymbolicLinks = false;
// A file that a program holds open cannot be renamed over.
inline constexpr bool kReplacesOpenFiles = false;
// File names take no control characters.
inline constexpr bool kControlCharactersInNames = false;
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "Windows: " << reason
#else
inline constexpr bool kPermissionBits = true;
inline constexpr bool kSymbolicLinks = true;
inline constexpr bool kReplacesOpenFiles = true;
inline constexpr bool kControlCharactersInNames = true;
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
