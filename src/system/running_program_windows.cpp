// What the system tells of the running program on Windows: its file and its arguments.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "program_arguments.h"
#include "program_info.h"
#include "windows_support.h"

std::string runningProgramPath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return narrow(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::string> programArguments(int, char**) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  if (args == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(narrow(args[i]));
  LocalFree(args);
  return out;
}

void useUtf8Console() {
  if (GetConsoleWindow() != nullptr) SetConsoleOutputCP(CP_UTF8);
  // The protocol and messages come out as on every system, byte for byte: the C library's text
  // mode would put a CR before every LF. Answers are still read in text mode, so a typed line
  // ends without its CR.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}
