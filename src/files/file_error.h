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
// A file that another program wrote to between our reading it and our using what we read.
Text changedSinceReadText();

// A file that would lock its old group out: neither its owner nor its group can be kept.
Text groupLockedOutText();
// A replaced file's access list that grants or denies someone access could not be kept.
Text accessListNotKeptText(const Text& reason);
// What of a replaced file's access list or user attributes could not be kept, locking nobody out.
Text accessNotKeptText(const Text& reason);
// The attributes of a replaced file that only the system or root may set (security.*, trusted.*),
// which its replacement does not carry: names, separated by commas.
Text systemAttributesNotKeptText(const Text& names);

// Throws FileError with the text of the current errno.
[[noreturn]] void throwErrno();
