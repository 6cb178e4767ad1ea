#pragma once

#include <memory>

// The command line's standard streams carry UTF-8 text on every system. A Windows console shows
// every character only when it is written UTF-16 (a UTF-8 code page is not honoured by every
// console, Wine's among them), and gives typed text in the console's code page: where standard
// output, error or input is a console, it is written with WriteConsoleW and read with
// ReadConsoleW, converted at that call. A file or a pipe gets and gives the UTF-8 bytes unchanged,
// without the C library's CR before every LF. Terminals of POSIX systems take UTF-8 as it is.
class TerminalStreams {
 public:
  // std::cin, std::cout and std::cerr use the terminal so for this object's life.
  TerminalStreams();
  // Flushes them and gives them their own buffers back.
  ~TerminalStreams();
  TerminalStreams(const TerminalStreams&) = delete;
  TerminalStreams& operator=(const TerminalStreams&) = delete;

 private:
  struct Buffers;
  std::unique_ptr<Buffers> buffers_;
};
