/*
 * Runs a program to its end with CreateProcessW and returns its exit status and output. Windows
 * passes one command line instead of an argument array, so the arguments are converted to UTF-16,
 * quoted and joined first. The standard streams are inheritable handles to files in ioFolder,
 * which are read back once the process has ended.
 */
#include <windows.h>

#include <stdexcept>

#include "program_process.h"
#include "temp_folder.h"

namespace {
std::wstring widen(const std::string& s) {
  // UTF-16 never needs more units than UTF-8 has bytes, so this is enough room; "ä" takes two
  // bytes but one unit, and the rest is cut off below.
  std::wstring out(s.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(),
                                    static_cast<int>(out.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// One argument as the C runtime's command line parser takes it apart again: quoted, with
// backslashes doubled only where a quote follows them.
std::wstring quoted(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes 1 * 2 + 1 = 3: two stand for the backslash, the third
    // escapes the quote. Before any other character the count stays as it is.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE inheritable(const std::string& path, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  const HANDLE h = CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                               creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  return h;
}
}  // namespace

ProcessOutcome runProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::optional<std::string>& input, const std::string& ioFolder) {
  const std::string in = ioFolder + "/stdin", out = ioFolder + "/stdout",
                    err = ioFolder + "/stderr";
  // No input is an empty one that is closed at once, like /dev/null.
  writeBytes(in, input ? std::vector<std::uint8_t>(input->begin(), input->end())
                       : std::vector<std::uint8_t>{});
  std::wstring commandLine = quoted(widen(program));
  for (const std::string& a : args) commandLine += L" " + quoted(widen(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inheritable(in, GENERIC_READ, OPEN_EXISTING);
  si.hStdOutput = inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
  si.hStdError = inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(widen(program).c_str(), commandLine.data(), nullptr, nullptr,
                                      TRUE, 0, nullptr, nullptr, &si, &pi);
  // The child has its own copies by now, and these are closed whether or not it started.
  for (const HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError}) CloseHandle(h);
  if (!started) throw std::runtime_error("cannot start " + program);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  ProcessOutcome o;
  o.status = static_cast<int>(code);
  o.out = readText(out);
  o.err = readText(err);
  return o;
}
