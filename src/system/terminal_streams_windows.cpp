#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>
#include <optional>

#include "terminal_streams.h"
#include "windows_console.h"

struct TerminalStreams::Buffers {
  std::optional<ConsoleWriter> out, err;
  std::optional<ConsoleReader> in;
  std::streambuf* ownOut = nullptr;
  std::streambuf* ownErr = nullptr;
  std::streambuf* ownIn = nullptr;
};

namespace {

// The stream writes to the console where its handle is one; otherwise its bytes go out as they
// are.
void writeTo(std::ostream& stream, DWORD which, FILE* file, std::optional<ConsoleWriter>& console,
             std::streambuf*& own) {
  const HANDLE handle = GetStdHandle(which);
  if (isConsole(handle)) {
    console.emplace(handle);
    own = stream.rdbuf(&*console);
  } else {
    _setmode(_fileno(file), _O_BINARY);
  }
}

}  // namespace

TerminalStreams::TerminalStreams() : buffers_(std::make_unique<Buffers>()) {
  Buffers& b = *buffers_;
  writeTo(std::cout, STD_OUTPUT_HANDLE, stdout, b.out, b.ownOut);
  writeTo(std::cerr, STD_ERROR_HANDLE, stderr, b.err, b.ownErr);
  // A file or pipe is read in text mode: a line ends without its CR.
  if (const HANDLE in = GetStdHandle(STD_INPUT_HANDLE); isConsole(in)) {
    b.in.emplace(in);
    b.ownIn = std::cin.rdbuf(&*b.in);
  }
}

TerminalStreams::~TerminalStreams() {
  std::cout.flush();
  std::cerr.flush();
  Buffers& b = *buffers_;
  if (b.ownOut != nullptr) std::cout.rdbuf(b.ownOut);
  if (b.ownErr != nullptr) std::cerr.rdbuf(b.ownErr);
  if (b.ownIn != nullptr) std::cin.rdbuf(b.ownIn);
}
