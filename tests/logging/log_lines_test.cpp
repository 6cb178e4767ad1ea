/*
 * Checks what the log writes, byte for byte, and what remains of it when writing fails. Most tests
 * use LogFixture, whose stopped clock and fixed regional formats let a whole file be compared with
 * a header and a list of texts. The later tests arm a fault with fileseam::Scoped for one block,
 * log a line inside it, and then log another after it to show that the log has recovered. They ask
 * fileseam::injected() while the fault is still armed, so a fault that never struck is noticed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ULogging.h"
#include "cp1252.h"
#include "file_seam.h"
#include "file_services.h"
#include "log_fixture.h"
#include "path_rules.h"

namespace {
// The order of the calls is the order of the lines expected in each LevelCase.
void writeAllLevels(ULogging& log) {
  log.LogIO("a");
  log.LogCall("b");
  log.LogAblauf("c");
  log.LogDetail("d");
  log.LogError("e");
}

// The level is a set of bits: 3 enables IO and CALL, 4 ABLAUF and 8 DETAIL. Bits above these
// enable nothing, so 0xFFF0 writes the same as 0 and 65535 the same as 15. Errors are written at
// any level.
struct LevelCase {
  std::uint16_t level;
  std::vector<std::string> lines;
};
void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << "level " << c.level;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one LogFixture already has.
class LogLevels : public LogFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevels, OnlyEnabledLevelsAndErrorsAreWritten) {
  log.LogLevel = GetParam().level;
  writeAllLevels(log);
  EXPECT_EQ(readText(current()), file(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LogLevels,
    ::testing::Values(LevelCase{0, {"ERROR  e"}},
                      LevelCase{3, {"IO     a", "CALL   b", "ERROR  e"}},
                      LevelCase{4, {"ABLAUF c", "ERROR  e"}},
                      LevelCase{8, {"DETAIL d", "ERROR  e"}}, LevelCase{0xFFF0, {"ERROR  e"}},
                      LevelCase{15, {"IO     a", "CALL   b", "ABLAUF c", "DETAIL d", "ERROR  e"}},
                      LevelCase{65535,
                                {"IO     a", "CALL   b", "ABLAUF c", "DETAIL d", "ERROR  e"}}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(LogFixture, DisabledLevelTouchesNoFile) {
  log.LogLevel = 0;
  log.LogDetail("d");
  // The Log folder is made only when a line is really written, so a disabled level leaves the disk
  // as it was.
  EXPECT_FALSE(folderExists(tmp / "Log"));
  EXPECT_FALSE(log.detailEnabled());
  log.LogLevel = 8;
  EXPECT_TRUE(log.detailEnabled());
}

// Windows keeps the suite's Windows-1252 and CR LF; elsewhere the log is UTF-8 with LF, so that
// the system's tools show it as it is meant.
TEST_F(LogFixture, LineIsDateTwoBlanksTimeThreeBlanksTagAndTextInTheSystemsEncoding) {
  log.LogIO(Text("Lese Datei /tmp/Äcker/SCHL2005.DAT"));
  log.LogError(Text("Fehler: Übergröße €"));
#ifdef _WIN32
  // The literals are split after the escapes because a hex escape takes in every hex digit that
  // follows: "\xC4cker" would read the c as part of the number.
  const std::string expected =
      std::string("Glebaro Version : ") + GetVersionString() + "\r\n" +
      "07.03.2024  09:05:03   IO     Lese Datei /tmp/\xC4" + "cker/SCHL2005.DAT\r\n" +
      "07.03.2024  09:05:03   ERROR  Fehler: \xDC" + "bergr\xF6\xDF" + "e \x80\r\n";
#else
  // The same text in UTF-8: Ä takes two bytes and € three, where Windows-1252 has one byte for
  // each.
  const std::string expected = std::string("Glebaro Version : ") + GetVersionString() + "\n" +
                               "07.03.2024  09:05:03   IO     Lese Datei /tmp/\xC3\x84" +
                               "cker/SCHL2005.DAT\n" +
                               "07.03.2024  09:05:03   ERROR  Fehler: \xC3\x9C" +
                               "bergr\xC3\xB6\xC3\x9F" + "e \xE2\x82\xAC\n";
#endif
  EXPECT_EQ(readText(current()), expected);
}

TEST_F(LogFixture, DateAndTimeComeFromTwoClockReadings) {
  // The date comes from the first reading and the time from the second, so a line written across
  // midnight carries the old date with 00:00:00. A third reading would raise next to 3 and fail
  // the count below.
  std::vector<std::tm> readings = {at(2024, 12, 31, 23, 59, 59), at(2025, 1, 1, 0, 0, 0)};
  std::size_t next = 0;
  ULogging midnight(placesBesideProgram(tmp / "prog"), regional,
                    [&] { return readings.at(next++); });
  midnight.LogError("x");
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(readText(current()), header() + "31.12.2024  00:00:00   ERROR  x" + kLogEol);
}

TEST_F(LogFixture, WriteLogWritesTheTextAsGivenIntoTheFileOfTheExtension) {
  log.WriteLog("frei", ".txt", false);
  // The text gets the date and time but no level tag, and the extension picks the file, so no
  // prog.log appears.
  EXPECT_EQ(readText(tmp / "Log/prog.txt"), file({"frei"}));
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.txt"}));
}

TEST(LogFolder, MissingFoldersAboveTheLogFolderAreCreatedToo) {
  TempFolder tmp;
  ULogging log(placesBesideProgram(tmp / "sub/dir/prog.exe"), RegionalSettings{},
               [] { return at(2024, 3, 7, 9, 5, 3); });
  log.LogError("x");
  // The default regional settings write the date as month/day/two-digit year, unlike the German
  // ones of the fixture.
  EXPECT_EQ(readText(tmp / "sub/dir/Log/prog.log"), "Glebaro Version : " + GetVersionString() +
                                                        kLogEol + "03/07/24  09:05:03   ERROR  x" +
                                                        kLogEol);
  EXPECT_EQ(log.iniPath(), tmp / "sub/dir/prog.INI");
}

TEST(LogFolder, BareProgramNameLogsIntoTheCurrentFolder) {
  const ULogging log(placesBesideProgram("prog.exe"), RegionalSettings{});
  EXPECT_EQ(log.iniPath(), "prog.INI");
  // A program name without a folder gives relative paths with nothing put before them, not even
  // "./".
  const std::string folder = std::string("Log") + kPathSeparator;
  EXPECT_EQ(log.logFile(".log"), folder + "prog.log");
  EXPECT_EQ(log.generation(12, ".log"), folder + "prog_12.log");
}

TEST(LogClock, AClockThatFailsLosesTheLineInSilence) {
  TempFolder tmp;
  ULogging log(placesBesideProgram(tmp / "prog"), RegionalSettings{},
               []() -> std::tm { throw std::runtime_error("clock"); });
  EXPECT_NO_THROW(log.LogError("x"));
  // No file with only a header is left behind either.
  EXPECT_FALSE(fileExists(tmp / "Log/prog.log"));
}

// A major number below 10 gets a blank in front, so 1 becomes " 1"; longer ones are not cut, as
// 65535 shows.
TEST(LogVersion, FormattedWithTheMajorNumberInTwoPlaces) {
  struct Case {
    ProductVersion v;
    std::string text;
  };
  for (const Case& c :
       {Case{{1, 0, 0, 0}, " 1.0.0.0"}, Case{{0, 9, 0, 0}, " 0.9.0.0"},
        Case{{12, 1, 0, 3}, "12.1.0.3"}, Case{{65535, 65535, 7, 65535}, "65535.65535.7.65535"}})
    EXPECT_EQ(formatVersion(c.v), c.text);
}

TEST(LogVersion, HeaderShowsTheVersionTheProgramWasBuiltWith) {
  std::string built = SCHLAGMERGE_PROJECT_VERSION;
  // A dot at index 1 means a major number of one digit, which formatVersion pads with a blank; the
  // built version needs the same blank to compare equal.
  if (built.find('.') == 1) built = " " + built;
  EXPECT_EQ(GetVersionString(), built);
}

// A line that cannot be written is lost without a word, and the next one is written as usual.
struct LostCase {
  const char* name;
  bool fileBefore;  // whether "1" was written before the faulted line
  fileseam::FaultPlan plan;
  std::vector<std::string> after;  // the texts in the file after lines 2 and 3
};
void PrintTo(const LostCase& c, std::ostream* os) {
  *os << c.name;
}

class LostLines : public LogFixture, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostLines, FailedLineIsLostInSilenceAndTheNextIsWritten) {
  const LostCase& c = GetParam();
  if (c.fileBefore) log.LogError("1");
  {
    fileseam::Scoped armed(c.plan);
    EXPECT_NO_THROW(log.LogError("2"));
    // Without this a plan that never struck, say because the log now opens fewer files, would pass
    // as an ordinary write.
    EXPECT_TRUE(fileseam::injected());
  }
  log.LogError("3");
  EXPECT_EQ(readText(current()), file(c.after));
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log"}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LostLines,
    ::testing::Values(
        // Measuring the size for the rotation fails: the line is still written.
        LostCase{"MeasureOpen", true, {FileOp::Open, 1}, {"ERROR  1", "ERROR  2", "ERROR  3"}},
        LostCase{"AppendOpen", true, {FileOp::Open, 2}, {"ERROR  1", "ERROR  3"}},
        LostCase{"Write", true, {FileOp::Write, 1}, {"ERROR  1", "ERROR  3"}},
        LostCase{"Close", true, {FileOp::Close, 2}, {"ERROR  1", "ERROR  2", "ERROR  3"}},
        LostCase{"NewFileMkdir", false, {FileOp::Mkdir, 1}, {"ERROR  3"}},
        LostCase{"NewFileOpen", false, {FileOp::Open, 1}, {"ERROR  3"}},
        // The new file that got no header is not left without one.
        LostCase{"NewFileWrite", false, {FileOp::Write, 1}, {"ERROR  3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFixture, ShortWritesStillGiveWholeLines) {
  fileseam::Scoped armed({FileOp::Write, 1, true, true});
  log.LogError("eine etwas laengere Zeile");
  log.LogError("zwei");
  EXPECT_TRUE(fileseam::injected());
  EXPECT_EQ(readText(current()), file({"ERROR  eine etwas laengere Zeile", "ERROR  zwei"}));
}

// Splits a log file into its lines; each must end in the system's line end.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find(kLogEol, start);
    // Leaving the loop is needed as well as the failure: npos plus the length of the line end
    // wraps round to the start of the text, and the loop would not end.
    if (end == std::string::npos) {
      ADD_FAILURE() << "unfinished line: " << text.substr(start);
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + kLogEol.size();
  }
  return lines;
}

// Whatever single operation of a rotating line fails, no log file is left without its header
// or with half a line, and the following line is written.
TEST_F(LogFixture, FaultAtEachOperationLeavesOnlyWholeFiles) {
  for (std::uint64_t n = 1;; ++n) {
    SCOPED_TRACE("fault at operation " + std::to_string(n));
    TempFolder tmp;
    ULogging log(placesBesideProgram(tmp / "prog"), regional, stoppedClock);
    log.LogFileSize = 0;
    log.LogFileCount = 2;
    log.LogError("1");
    log.LogError("2");
    bool injected;
    {
      fileseam::Scoped armed({std::nullopt, n, false});
      log.LogError("3");
      injected = fileseam::injected();
    }
    log.LogError("4");
    for (const std::string& name : listFolder(tmp / "Log")) {
      const std::vector<std::string> lines = linesOf(readText(tmp / ("Log/" + name)));
      // Fatal, because front() on an empty list is undefined.
      ASSERT_FALSE(lines.empty()) << name;
      EXPECT_EQ(lines.front() + kLogEol, header()) << name;
      // The 30 characters are the date (10), two blanks, the time (8), three blanks and "ERROR"
      // with its two blanks (7). The text after them is not compared, since which line a file
      // holds depends on where the fault struck.
      for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, 30), "07.03.2024  09:05:03   ERROR  ") << name;
    }
    EXPECT_EQ(readText(tmp / "Log/prog.log").substr(header().size()), line("ERROR  4"));
    if (!injected) break;
  }
}
}  // namespace
