#pragma once

// A Windows console as a stream buffer of UTF-8 text, converted to and from UTF-16 at the
// console's own calls.
#include <windows.h>

#include <array>
#include <streambuf>
#include <string>

bool isConsole(HANDLE handle);

// Written with WriteConsoleW, on a flush and whenever its buffer is full. A character whose
// UTF-8 bytes are split between two writes waits for its last byte.
class ConsoleWriter : public std::streambuf {
 public:
  explicit ConsoleWriter(HANDLE console);
  ~ConsoleWriter() override;
  ConsoleWriter(const ConsoleWriter&) = delete;
  ConsoleWriter& operator=(const ConsoleWriter&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool writeWholeCharacters();
  bool write(const char* utf8, std::size_t size);

  HANDLE console_;
  std::array<char, 1024> buffer_{};
};

// Read with ReadConsoleW, one typed line at a time, its line end a plain LF. A line that begins
// with Ctrl+Z ends the input, as the C library has it.
class ConsoleReader : public std::streambuf {
 public:
  explicit ConsoleReader(HANDLE console) : console_(console) {}

 protected:
  int_type underflow() override;

 private:
  HANDLE console_;
  std::string got_;
  wchar_t pendingHigh_ = 0;  // the first half of a surrogate pair the last read ended with
};
