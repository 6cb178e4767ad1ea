// A console of the test's own: what the console writer puts on its screen, and what the reader
// gives of the keys typed into it.
#include "windows_console.h"

#include <gtest/gtest.h>

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "console_keys.h"

namespace {

constexpr SHORT kWidth = 120;

class WindowsConsoleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A test run from CTest has no console; one from a console gets one of its own.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
  }

  WindowsConsoleTest() {
    screen =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    SetConsoleScreenBufferSize(screen, COORD{kWidth, 25});
    input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
    FlushConsoleInputBuffer(input);
  }
  ~WindowsConsoleTest() override {
    CloseHandle(screen);
    CloseHandle(input);
  }

  // The screen's row, without the blanks after its text.
  std::wstring row(SHORT y) const {
    std::wstring chars(kWidth, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, chars.data(), kWidth, COORD{0, y}, &read);
    chars.resize(read);
    return chars.substr(0, chars.find_last_not_of(L' ') + 1);
  }

  HANDLE screen = INVALID_HANDLE_VALUE, input = INVALID_HANDLE_VALUE;
};

TEST_F(WindowsConsoleTest, ShowsEveryCharacterAlsoWhenItsBytesComeInTwoWrites) {
  ASSERT_TRUE(isConsole(screen));
  {
    ConsoleWriter writer(screen);
    std::ostream out(&writer);
    out << "Zusammenf\xC3" << std::flush;  // the first byte of "ü" alone
    out << "\xBChrung\n" << std::flush;
    out << "Bestätigen: Überschreiben? Neu_Ω €\n";
    // Past the buffer, so that it fills up in the middle of a character.
    out << std::string(1023, 'x') << "ä\n";
  }
  EXPECT_EQ(row(0), L"Zusammenf\u00fchrung");
  EXPECT_EQ(row(1), L"Best\u00e4tigen: \u00dcberschreiben? Neu_\u03a9 \u20ac");
  // 1023 x wrap over the rows of 120 columns; the last one ends with the "ä".
  EXPECT_EQ(row(2 + 1023 / kWidth), std::wstring(1023 % kWidth, L'x') + L"\u00e4");
}

TEST_F(WindowsConsoleTest, GivesTypedLinesAsUtf8) {
  ASSERT_TRUE(typeInto(input, L"Ja\r J\u00e4 \rBest\u00e4tigen \u03a9\r\x1A\r"));
  ConsoleReader reader(input);
  std::istream in(&reader);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"Ja", " Jä ", "Bestätigen Ω"}));
}

TEST(WindowsConsole, AFileIsNoConsole) {
  EXPECT_FALSE(isConsole(INVALID_HANDLE_VALUE));
  const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(isConsole(nul));
  CloseHandle(nul);
}

}  // namespace
