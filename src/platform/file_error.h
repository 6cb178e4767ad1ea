#pragma once

#include <stdexcept>
#include <string>

// A failure of the file layer. what() is a readable text in Windows-1252 that callers put
// into their messages and log lines as it is.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text for an errno value, as shown to the user.
std::string errnoText(int err);

// Throws FileError with the text of the current errno.
[[noreturn]] void throwErrno();
