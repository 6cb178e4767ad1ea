// The built schlagmerge-cli in a Windows console: the protocol and the questions show every
// character, and an answer typed at the console is taken. Through a pipe the same text comes as
// UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console_keys.h"
#include "fixture_records.h"
#include "temp_folder.h"
#include "windows_support.h"

namespace {

namespace fs = std::filesystem;

// Sets the size of the screen buffer and also the number of cells read back from it, 200 * 60 =
// 12000.
constexpr SHORT kWidth = 200, kHeight = 60;

class CliConsoleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A process can be attached to one console only, and AllocConsole fails while it still has
    // one.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
  }

  CliConsoleTest() {
    fs::copy_file(SCHLAGMERGE_CLI, program);
    for (const std::string* f : {&q1, &q2, &ziel}) fs::create_directory(*f);
    writeRecords(q1 + "/SCHL2009.DAT", {makeSchlag({1, 0, Text("Große Breite"), 0, 11, 2})});
    writeRecords(q2 + "/SCHL2009.DAT", {makeSchlag({1, 0, Text("Hofstück"), 0, 21, 5})});
    // The target already holds data for 2009, so the merge has to ask before overwriting unless
    // --yes is given.
    writeRecords(ziel + "/SCHL2009.DAT", {makeSchlag({7, 0, "Ziel", 0, 7, 9})});
  }

  // Puts quotes around each argument but escapes nothing, so an argument must not contain a quote
  // or end in a backslash.
  std::wstring commandLine(const std::vector<std::string>& args) const {
    std::wstring line = L"\"" + widen(program) + L"\"";
    for (const std::string& a : args) line += L" \"" + widen(a) + L"\"";
    return line;
  }

  // Starts the program with the three handles (inheritable); null when it cannot be started.
  HANDLE start(const std::vector<std::string>& args, HANDLE in, HANDLE out, HANDLE err) const {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line it is given, hence a modifiable local string.
    std::wstring line = commandLine(args);
    if (!CreateProcessW(widen(program).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &si, &pi))
      return nullptr;
    // The process handle passes to the caller, and finish closes it, so finish may be called once
    // per start.
    CloseHandle(pi.hThread);
    return pi.hProcess;
  }

  // Its exit status, once it has ended.
  static DWORD finish(HANDLE process) {
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
  }

  // Must stay the first member: members are initialised in declaration order, and the paths below
  // are built from root.
  TempFolder root;
  const std::string program = root / "schlagmerge-cli.exe";
  const std::string q1 = root / "Quelle1", q2 = root / "Quelle2", ziel = root / "Ziel";
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
};

TEST_F(CliConsoleTest, ShowsUmlautsAndTakesTheAnswerTypedAtTheConsole) {
  // A screen buffer of the test's own, so that what is read back later is what the program wrote.
  // Reading its cells needs GENERIC_READ.
  const HANDLE screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  SetConsoleScreenBufferSize(screen, COORD{kWidth, kHeight});
  // CONIN$ reaches the console's keyboard input even where the test's own standard input is
  // redirected.
  const HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  // The answer is typed before the program starts and waits in the input buffer until the question
  // reads it. Flushing first keeps earlier events from getting ahead of it; \r is the Enter key.
  FlushConsoleInputBuffer(input);
  ASSERT_TRUE(typeInto(input, L"ja\r"));

  const HANDLE process = start({"merge", q1, q2, ziel, "--year", "2009"}, input, screen, screen);
  ASSERT_NE(process, nullptr);
  const DWORD status = finish(process);

  // Cells come back row after row without line breaks, short rows filled up with blanks, so a text
  // that runs over the edge of a row is still found in one piece.
  std::wstring shown(static_cast<std::size_t>(kWidth) * kHeight, L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()), COORD{0, 0},
                              &read);
  CloseHandle(screen);
  CloseHandle(input);
  EXPECT_EQ(status, 0u);  // the "ja" was read: the target is written
  for (const wchar_t* text :
       {L"Schl\u00e4ge zusammenf\u00fchren vom Erntejahr 2009",
        L"Schlag Hofst\u00fcck/0in neuen Datensatz \u00fcbernommen",
        L"Best\u00e4tigen: Schlagdaten zu 2009 sind bereits im Zielverzeichnis enthalten. "
        L"\u00dcberschreiben? [j/n]",
        L"Zusammengef\u00fchrte Schlagliste abgespeichert", L"Geschrieben: 2 Schl\u00e4ge"})
    EXPECT_NE(shown.find(text), std::wstring::npos) << narrow(text) << "\n" << narrow(shown);
}

TEST_F(CliConsoleTest, WritesUtf8IntoAPipe) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  // Only the write end is meant for the program; the read end stays with the test.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE nul =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  const HANDLE process =
      start({"merge", q1, q2, ziel, "--year", "2009", "--yes"}, nul, writeEnd, nul);
  ASSERT_NE(process, nullptr);
  // The loop below ends when no write end is open any more. With this copy left open, ReadFile
  // would wait forever after the program has ended.
  CloseHandle(writeEnd);
  CloseHandle(nul);
  std::string got;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buf, sizeof buf, &n, nullptr) && n > 0) got.append(buf, n);
  CloseHandle(readEnd);

  // Waited for only after the pipe is drained: a program blocked on a full pipe would never end.
  EXPECT_EQ(finish(process), 0u);
  EXPECT_TRUE(got.starts_with("Schl\xC3\xA4ge zusammenf\xC3\xBChren vom Erntejahr 2009\n")) << got;
  EXPECT_TRUE(got.ends_with("Zusammengef\xC3\xBChrte Schlagliste abgespeichert\n")) << got;
}

}  // namespace
