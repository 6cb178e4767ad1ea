#pragma once

#include "text_error.h"

// A failure of the file layer, with a text callers put into their messages and log lines.
class FileError : public TextError {
 public:
  using TextError::TextError;
};

// Text for an errno value, as shown to the user.
Text errnoText(int err);

// A file that ended before the bytes its length promised were read: it shrank meanwhile.
Text readPastEndText();

// Throws FileError with the text of the current errno.
[[noreturn]] void throwErrno();
