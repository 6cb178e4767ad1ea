/*
 * Checks what loading the log settings does to two things at once: the values in force and the
 * bytes of the INI file. The tests share the fixture's temporary folder and its log; most put down
 * a prog.INI, load it, then compare the fields and read the file back. Values are narrowed to
 * their fields' widths, the count is capped at 100, and what is missing or not a number takes the
 * defaults 3, 50000 and 4. Faults and counting are armed in an inner scope around the load alone,
 * so that the checks afterwards read the files undisturbed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cp1252.h"
#include "file_seam.h"
#include "file_services.h"
#include "log_fixture.h"

namespace {
void put(const std::string& path, const std::string& text) {
  writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST_F(LogFixture, MissingIniIsCreatedWithTheDefaults) {
  log.LoadLogSettings();
  EXPECT_EQ(log.LogLevel, 3);
  EXPECT_EQ(log.LogFileSize, 50000);
  EXPECT_EQ(log.LogFileCount, 4);
  EXPECT_EQ(readText(tmp / "prog.INI"), "[Logging]\r\nLevel=3\r\nFilesize=50000\r\nCount=4\r\n");
}

// One INI file with the three values as text, the numbers expected in force, and the section
// expected afterwards. The text written leaves out the [Logging] line, which the test puts in
// front.
struct SettingsCase {
  const char* name;
  std::string level, filesize, count;  // as in the file
  std::uint16_t logLevel;
  std::int32_t logFileSize;
  std::uint16_t logFileCount;
  std::string written;  // the section as written back
};
// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const SettingsCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one LogFixture already has.
class LogSettings : public LogFixture, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(LogSettings, ValuesAreKeptAtTheirWidthAndWrittenBackAsKept) {
  const SettingsCase& c = GetParam();
  put(tmp / "prog.INI", "[Logging]\r\nLevel=" + c.level + "\r\nFilesize=" + c.filesize +
                            "\r\nCount=" + c.count + "\r\n");
  log.LoadLogSettings();
  EXPECT_EQ(log.LogLevel, c.logLevel);
  EXPECT_EQ(log.LogFileSize, c.logFileSize);
  EXPECT_EQ(log.LogFileCount, c.logFileCount);
  EXPECT_EQ(readText(tmp / "prog.INI"), "[Logging]\r\n" + c.written);
}

// Level -1 becomes 65535 in an unsigned 16-bit field and 65536 becomes 0. Count -2 becomes 65534,
// which the cap brings down to 100. The file size is a signed 32-bit value, so -5 stays -5. Text
// that is no number, or an empty value, gives the default, while 0x0F is read as 15 and written
// back in decimal.
INSTANTIATE_TEST_SUITE_P(
    Values, LogSettings,
    ::testing::Values(SettingsCase{"LevelMinusOne", "-1", "50000", "4", 65535, 50000, 4,
                                   "Level=65535\r\nFilesize=50000\r\nCount=4\r\n"},
                      // 70000 is 4464 in 16 bits, and more generations than are kept.
                      SettingsCase{"Count70000", "3", "50000", "70000", 3, 50000, 100,
                                   "Level=3\r\nFilesize=50000\r\nCount=100\r\n"},
                      SettingsCase{"CountAtTheCap", "3", "50000", "100", 3, 50000, 100,
                                   "Level=3\r\nFilesize=50000\r\nCount=100\r\n"},
                      SettingsCase{"CountBeyondTheCap", "3", "50000", "101", 3, 50000, 100,
                                   "Level=3\r\nFilesize=50000\r\nCount=100\r\n"},
                      SettingsCase{"NotNumbers", "abc", "x", "", 3, 50000, 4,
                                   "Level=3\r\nFilesize=50000\r\nCount=4\r\n"},
                      SettingsCase{"Hexadecimal", "0x0F", "0x10", "0", 15, 16, 0,
                                   "Level=15\r\nFilesize=16\r\nCount=0\r\n"},
                      SettingsCase{"BeyondSixteenBits", "65536", "-5", "-2", 0, -5, 100,
                                   "Level=0\r\nFilesize=-5\r\nCount=100\r\n"},
                      SettingsCase{"Largest", "15", "2147483647", "1", 15, 2147483647, 1,
                                   "Level=15\r\nFilesize=2147483647\r\nCount=1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file is written only when what it shows differs from the values in force: a start that
// finds them there writes nothing at all.
struct WriteBackCase {
  const char* name;
  std::string before;
  // Whether at least one write call is expected. The content alone could not show this, since a
  // rewrite with the same bytes would leave no trace in it.
  bool written;
  std::string after;  // the file after the start
};
void PrintTo(const WriteBackCase& c, std::ostream* os) {
  *os << c.name;
}

class IniWriteBack : public LogFixture, public ::testing::WithParamInterface<WriteBackCase> {};

TEST_P(IniWriteBack, OnlyAChangedValueIsWritten) {
  const WriteBackCase& c = GetParam();
  put(tmp / "prog.INI", c.before);
  std::uint64_t writes;
  {
    // With 0 as the call to fail, writes are counted and none fails, so the cases that expect a
    // change still find it in the file.
    fileseam::Scoped counting({FileOp::Write, 0});
    log.LoadLogSettings();
    // Taken while the seam is still in scope, which is why the variable is declared outside the
    // block.
    writes = fileseam::counted();
  }
  EXPECT_EQ(writes > 0, c.written);
  EXPECT_EQ(readText(tmp / "prog.INI"), c.after);
  // Nothing but the INI file may remain, so a temporary file left behind by the save would fail
  // here.
  EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"prog.INI"}));
}

const std::string kCurrent = "[Logging]\r\nLevel=3\r\nFilesize=50000\r\nCount=4\r\n";
// The comparison goes by the text of the value, not by the number it gives: 65539 is 3 in 16 bits
// and 0x3 is 3 too, yet both are rewritten as 3. Blanks around a value and the case of its key do
// not count as a difference. A missing key is added with its default, and a missing section is
// appended at the end of the file.
INSTANTIATE_TEST_SUITE_P(
    Files, IniWriteBack,
    ::testing::Values(
        WriteBackCase{"Current", kCurrent, false, kCurrent},
        // Blanks, the case of names and a missing last line end are the file's own spelling.
        WriteBackCase{"CurrentInItsOwnSpelling",
                      "[Fenster]\nLinks=10\n[logging]\n level = 3\nFILESIZE=50000\r\nCount=4",
                      false,
                      "[Fenster]\nLinks=10\n[logging]\n level = 3\nFILESIZE=50000\r\nCount=4"},
        WriteBackCase{"KeyMissing", "[Logging]\r\nLevel=3\r\nFilesize=50000\r\n", true, kCurrent},
        WriteBackCase{"SectionMissing", "[Fenster]\r\nLinks=10\r\n", true,
                      "[Fenster]\r\nLinks=10\r\n" + kCurrent},
        WriteBackCase{"ValueBeyondItsWidth",
                      "[Logging]\r\nLevel=65539\r\nFilesize=50000\r\nCount=4\r\n", true, kCurrent},
        WriteBackCase{"HexadecimalBecomesDecimal",
                      "[Logging]\r\nLevel=0x3\r\nFilesize=50000\r\nCount=4\r\n", true, kCurrent}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFixture, OtherSectionsAndKeysStayByteForByte) {
  // The umlauts are single CP1252 bytes, which are not valid UTF-8, and the line ends are mixed.
  // Reading the file as UTF-8 or evening out its line ends would therefore show up as a
  // difference.
  const std::string before = "; " + utf8ToCp1252("Einstellungen für Müller") + "\n" +
                             "[Fenster]\r\n"
                             "Links=10\n"
                             "\n"
                             "[logging]\n"
                             "count = 2\n"
                             "Farbe=" +
                             utf8ToCp1252("grün") +
                             "\r\n"
                             "\r\n"
                             "[Pfade]\r\n"
                             "Quelle=C:\\Daten";
  put(tmp / "prog.INI", before);
  log.LoadLogSettings();
  EXPECT_EQ(log.LogFileCount, 2);
  // The missing keys follow the section's last key; the kept one stays as it was.
  std::string after = before;
  // The new keys belong directly behind Farbe, before the blank line that separates the next
  // section. Count is not among them, because "count = 2" already supplies it.
  const std::string lastKey = "Farbe=" + utf8ToCp1252("grün") + "\r\n";
  after.insert(after.find(lastKey) + lastKey.size(), "Level=3\r\nFilesize=50000\r\n");
  EXPECT_EQ(readText(tmp / "prog.INI"), after);
}

// Binary garbage, a very long line and a second Logging section: the first section's values
// count, everything else stays byte for byte.
TEST_F(LogFixture, GarbageLongLinesAndDuplicatesAreCarriedThrough) {
  std::string garbage;
  // As 37 is odd, the products run through all 256 byte values, twice in 512 steps. The line feed
  // is replaced by 0 so that the garbage contains none.
  for (int i = 0; i < 512; ++i)
    garbage += static_cast<char>((i * 37) % 256 == '\n' ? 0 : (i * 37) % 256);
  const std::string before = garbage + "\r\n" + std::string(200000, 'x') + "\r\n" +
                             "[Logging]\r\nLevel=15\r\nLevel=0\r\n" + "[Logging]\r\nCount=9\r\n";
  put(tmp / "prog.INI", before);
  log.LoadLogSettings();
  EXPECT_EQ(log.LogLevel, 15);
  // Count=9 stands in the second section and is ignored, so the default 4 applies and is added to
  // the first section.
  EXPECT_EQ(log.LogFileCount, 4);
  std::string after = before;
  // The 9 is the length of "Level=0\r\n", so the missing keys land behind the repeated Level, the
  // first section's last key.
  after.insert(after.find("Level=0\r\n") + 9, "Filesize=50000\r\nCount=4\r\n");
  EXPECT_EQ(readText(tmp / "prog.INI"), after);
}

// A file that exists but cannot be read must not be treated like a missing one: writing the
// defaults then would destroy the user's settings. Level=15 differs from the default, so a level
// of 3 shows that nothing was taken from the file.
TEST_F(LogFixture, UnreadableIniKeepsTheDefaultsAndStaysUntouched) {
  const std::string before = "[Logging]\r\nLevel=15\r\n[Other]\r\nK=1\r\n";
  put(tmp / "prog.INI", before);
  {
    fileseam::Scoped armed({FileOp::Read, 1});
    EXPECT_NO_THROW(log.LoadLogSettings());
  }
  EXPECT_EQ(log.LogLevel, 3);
  EXPECT_EQ(readText(tmp / "prog.INI"), before);
  EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"prog.INI"}));
}

// Level=-1 is in force as 65535 and so calls for a write-back, whose rename is made to fail. The
// value read still counts, the old file stays, and no temporary file is left beside it.
TEST_F(LogFixture, UnwritableIniStillGivesTheSettingsRead) {
  put(tmp / "prog.INI", "[Logging]\r\nLevel=-1\r\n");
  {
    fileseam::Scoped armed({FileOp::Rename, 1});
    EXPECT_NO_THROW(log.LoadLogSettings());
  }
  EXPECT_EQ(log.LogLevel, 65535);
  EXPECT_EQ(readText(tmp / "prog.INI"), "[Logging]\r\nLevel=-1\r\n");
  EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"prog.INI"}));
}

// An INI file that is a link is read through it but never written: neither the link nor the file
// it leads to changes.
TEST_F(LogFixture, ALinkedIniIsReadButNotWritten) {
  // Filesize and Count are missing, which in an ordinary file would lead to a write-back;
  // unchanged bytes therefore show that it was left out.
  const std::string elsewhere = "[Logging]\r\nLevel=15\r\n";
  put(tmp / "anderswo.INI", elsewhere);
  try {
    std::filesystem::create_symlink(tmp / "anderswo.INI", tmp / "prog.INI");
  } catch (const std::filesystem::filesystem_error& e) {
    // Some systems or accounts do not allow symbolic links to be made; the test is then skipped
    // rather than failed.
    GTEST_SKIP() << "no symbolic links here: " << e.what();
  }
  log.LoadLogSettings();
  EXPECT_EQ(log.LogLevel, 15);
  EXPECT_EQ(readText(tmp / "anderswo.INI"), elsewhere);
  // Saving by renaming a new file onto this name would replace the link with an ordinary file and
  // leave its target unchanged, so the link itself is checked too.
  EXPECT_TRUE(std::filesystem::is_symlink(tmp / "prog.INI"));
  EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"anderswo.INI", "prog.INI"}));
}
}  // namespace
