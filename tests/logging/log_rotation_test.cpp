#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "file_seam.h"
#include "file_services.h"
#include "log_fixture.h"
#include "rotating_file_sink.h"

namespace {
void put(const std::string& path, const std::string& text) {
  writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Whether a current file of the size is rotated before the next line.
struct DueCase {
  std::uint64_t size;
  RotationLimits limits;
  bool force;
  bool due;
};

TEST(RotationLimits, RotatesOnlyAFileStrictlyOverTheLimitOrWhenForced) {
  const DueCase cases[] = {
      {50000, {50000, 4}, false, false},  // exactly at the limit
      {50001, {50000, 4}, false, true},
      {0, {0, 1}, false, false},
      {1, {0, 1}, false, true},
      {0, {-1, 1}, false, true},  // a negative limit: any file
      {0, {INT_MIN, 1}, false, true},
      {3000000000u, {INT_MAX, 1}, false, true},  // sizes are not cut to 32 bits
      {(1ull << 32) + 1, {50000, 1}, false, true},
      {10, {50000, 4}, true, true},
      {1000000, {0, 0}, true, false},  // no generations: never, not even forced
  };
  for (const DueCase& c : cases)
    EXPECT_EQ(c.limits.due(c.size, c.force), c.due)
        << "size " << c.size << ", limit " << c.limits.fileSize << ", count " << c.limits.fileCount
        << ", force " << c.force;
}

// The log files before, the lines written, the log files after: names and contents.
struct Write {
  Text text;
  std::string extension = ".log";
  bool force = false;
};
struct RotationCase {
  const char* name;
  std::map<std::string, std::string> before;
  RotationLimits limits;
  std::vector<Write> writes;
  std::map<std::string, std::string> after;
};
void PrintTo(const RotationCase& c, std::ostream* os) {
  *os << c.name;
}

class Rotation : public ::testing::TestWithParam<RotationCase> {};

TEST_P(Rotation, GenerationsMoveUpAndTheLineBeginsAFreshFile) {
  const RotationCase& c = GetParam();
  TempFolder tmp;
  createFolder(tmp / "Log");
  for (const auto& [name, text] : c.before) put(tmp / ("Log/" + name), text);
  RotatingFileSink sink(LogPaths(placesBesideProgram(tmp / "prog")),
                        LogLineFormat(germanRegional(), stoppedClock));
  for (const Write& w : c.writes) sink.write(w.text, w.extension, c.limits, w.force);
  std::vector<std::string> names;
  for (const auto& [name, text] : c.after) {
    names.push_back(name);
    EXPECT_EQ(readText(tmp / ("Log/" + name)), text) << name;
  }
  EXPECT_EQ(listFolder(tmp / "Log"), names);
}

const std::map<std::string, std::string> kAllFive = {{"prog.log", "current"},
                                                     {"prog_1.log", "generation 1"},
                                                     {"prog_2.log", "generation 2"},
                                                     {"prog_3.log", "generation 3"},
                                                     {"prog_4.log", "generation 4"}};

const std::vector<Write> kThreeLines = {{"1"}, {"2"}, {"3"}};
const std::map<std::string, std::string> kOneLineEach = {
    {"prog.log", logged({"3"})}, {"prog_1.log", logged({"2"})}, {"prog_2.log", logged({"1"})}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Rotation,
    ::testing::Values(RotationCase{"CountZeroNeverRotates",
                                   {},
                                   {0, 0},
                                   {{"1"}, {"2"}, {"3"}, {"4", ".log", true}},
                                   {{"prog.log", logged({"1", "2", "3", "4"})}}},
                      RotationCase{"CountOneKeepsOneGeneration",
                                   {},
                                   {0, 1},
                                   kThreeLines,
                                   {{"prog.log", logged({"3"})}, {"prog_1.log", logged({"2"})}}},
                      RotationCase{"CountFourWithAllFilesPresentShiftsEveryGeneration",
                                   kAllFive,
                                   {6, 4},
                                   {{"neu"}},
                                   {{"prog.log", logged({"neu"})},
                                    {"prog_1.log", "current"},
                                    {"prog_2.log", "generation 1"},
                                    {"prog_3.log", "generation 2"},
                                    {"prog_4.log", "generation 3"}}},
                      RotationCase{"CountTwoDropsTheOlderGenerationsPresent",
                                   kAllFive,
                                   {0, 2},
                                   {{"neu"}},
                                   {{"prog.log", logged({"neu"})},
                                    {"prog_1.log", "current"},
                                    {"prog_2.log", "generation 1"},
                                    {"prog_3.log", "generation 3"},
                                    {"prog_4.log", "generation 4"}}},
                      RotationCase{"MissingGenerationsAreSkipped",
                                   {{"prog.log", "current"}, {"prog_2.log", "generation 2"}},
                                   {0, 4},
                                   {{"neu"}},
                                   {{"prog.log", logged({"neu"})},
                                    {"prog_1.log", "current"},
                                    {"prog_3.log", "generation 2"}}},
                      RotationCase{"ForceWithOnlyTheCurrentFileGivesGenerationOne",
                                   {},
                                   {50000, 4},
                                   {{"1"}, {"2", ".log", true}},
                                   {{"prog.log", logged({"2"})}, {"prog_1.log", logged({"1"})}}},
                      // With a limit of 0 or less every file holds the header and exactly one line.
                      RotationCase{"LimitZero", {}, {0, 4}, kThreeLines, kOneLineEach},
                      RotationCase{"LimitMinusOne", {}, {-1, 4}, kThreeLines, kOneLineEach},
                      RotationCase{"LimitSmallest", {}, {INT_MIN, 4}, kThreeLines, kOneLineEach},
                      // Only names generation() spells are generations; those beyond the
                      // count stay, as they would under a count lowered since they were made.
                      RotationCase{"OtherNamesAndGenerationsBeyondTheCountStay",
                                   {{"prog.log", "current"},
                                    {"prog_01.log", "a"},
                                    {"prog_2a.log", "b"},
                                    {"prog_1.txt", "c"},
                                    {"prog_3.log", "generation 3"},
                                    {"prog_5.log", "generation 5"}},
                                   {0, 4},
                                   {{"neu"}},
                                   {{"prog.log", logged({"neu"})},
                                    {"prog_01.log", "a"},
                                    {"prog_1.log", "current"},
                                    {"prog_1.txt", "c"},
                                    {"prog_2a.log", "b"},
                                    {"prog_4.log", "generation 3"},
                                    {"prog_5.log", "generation 5"}}},
                      RotationCase{"EachExtensionRotatesItsOwnFiles",
                                   {},
                                   {0, 4},
                                   {{"a"}, {"t1", ".txt"}, {"t2", ".txt"}},
                                   {{"prog.log", logged({"a"})},
                                    {"prog.txt", logged({"t2"})},
                                    {"prog_1.txt", logged({"t1"})}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFixture, FileOfExactlyTheLimitIsNotRotatedButTheNextLineRotatesIt) {
  log.LogError("1");
  log.LogFileSize = static_cast<std::int32_t>(fileSize(current()));
  log.LogError("2");  // the file is exactly at the limit
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log"}));
  log.LogError("3");  // now it is over it
  EXPECT_EQ(readText(generation(1)), file({"ERROR  1", "ERROR  2"}));
  EXPECT_EQ(readText(current()), file({"ERROR  3"}));
}

// The entry points rotate by the settings in force, and WriteLog's force as given.
TEST_F(LogFixture, SettingsInForceDecideTheRotation) {
  log.LogFileSize = 0;
  log.LogFileCount = 1;
  for (const Text& t : {Text("1"), Text("2"), Text("3")}) log.LogError(t);
  EXPECT_EQ(readText(current()), file({"ERROR  3"}));
  EXPECT_EQ(readText(generation(1)), file({"ERROR  2"}));
  log.LogFileSize = 50000;
  log.WriteLog("ERROR  4", ".log", true);
  EXPECT_EQ(readText(generation(1)), file({"ERROR  3"}));
  log.LogFileCount = 0;
  log.WriteLog("ERROR  5", ".log", true);
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log", "prog_1.log"}));
  EXPECT_EQ(readText(current()), file({"ERROR  4", "ERROR  5"}));
}

// A generation that cannot be moved stays where it is; the line is written all the same.
TEST_F(LogFixture, FailedRotationStillWritesTheLine) {
  log.LogFileSize = 0;
  log.LogError("1");
  {
    fileseam::Scoped armed({FileOp::Rename, 1, true});
    log.LogError("2");
  }
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log"}));
  EXPECT_EQ(readText(current()), file({"ERROR  1", "ERROR  2"}));
  log.LogError("3");
  EXPECT_EQ(readText(generation(1)), file({"ERROR  1", "ERROR  2"}));
}
// A rotation moves the generations there are, not every one the count allows: with the largest
// count and a file per line, hundreds of lines end within seconds and each generation holds its
// line.
TEST_F(LogFixture, RotationCostsTheGenerationsThereNotTheCount) {
  log.LogFileSize = 0;
  log.LogFileCount = 65535;
  [[maybe_unused]] const auto start = std::chrono::steady_clock::now();
  for (int k = 1; k <= 300; ++k) log.LogError(Text::fromUtf8(std::to_string(k)));
#ifndef _WIN32
  // Under Wine every rename takes milliseconds; the bound is for a native system.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
#endif
  EXPECT_EQ(logFiles().size(), 300u);
  EXPECT_EQ(readText(current()), file({"ERROR  300"}));
  for (int i : {1, 150, 299})
    EXPECT_EQ(readText(generation(i)), file({"ERROR  " + std::to_string(300 - i)})) << i;
}

// A link under the log file's name (made by whoever may write the log folder) is never
// followed: what it leads to does not grow, is not made, and is not rotated; the lines are lost.
TEST_F(LogFixture, ALinkAtTheLogFilesNameIsNeverFollowed) {
  createFolder(tmp / "Log");
  put(tmp / "fremd.txt", "fremd");
  for (const char* target : {"fremd.txt", "neu.txt"}) {
    SCOPED_TRACE(target);
    try {
      std::filesystem::create_symlink(tmp / target, current());
    } catch (const std::filesystem::filesystem_error& e) {
      GTEST_SKIP() << "no symbolic links here: " << e.what();
    }
    log.LogError("1");
    log.LogFileSize = 0;
    log.LogError("2");
    log.LogFileSize = 50000;
    EXPECT_EQ(readText(tmp / "fremd.txt"), "fremd");
    EXPECT_FALSE(std::filesystem::exists(tmp / "neu.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(current()));
    EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log"}));
    std::filesystem::remove(current());
  }
  log.LogError("3");
  EXPECT_EQ(readText(current()), file({"ERROR  3"}));
}
}  // namespace
