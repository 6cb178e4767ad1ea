#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "file_seam.h"
#include "file_services.h"
#include "log_fixture.h"

namespace {
void put(const std::string& path, const std::string& text) {
  writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST_F(LogFixture, CountZeroNeverRotates) {
  log.LogFileSize = 0;
  log.LogFileCount = 0;
  for (const char* t : {"1", "2", "3"}) log.LogError(t);
  log.WriteLog("ERROR  4", ".log", true);
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log"}));
  EXPECT_EQ(readText(current()), file({"ERROR  1", "ERROR  2", "ERROR  3", "ERROR  4"}));
}

TEST_F(LogFixture, CountOneKeepsOneGeneration) {
  log.LogFileSize = 0;
  log.LogFileCount = 1;
  for (const char* t : {"1", "2", "3"}) log.LogError(t);
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log", "prog_1.log"}));
  EXPECT_EQ(readText(current()), file({"ERROR  3"}));
  EXPECT_EQ(readText(generation(1)), file({"ERROR  2"}));
}

TEST_F(LogFixture, CountFourWithAllFilesPresentShiftsEveryGeneration) {
  createFolder(tmp / "Log");
  put(current(), "current");
  for (int i = 1; i <= 4; ++i) put(generation(i), "generation " + std::to_string(i));
  log.LogFileSize = 6;
  log.LogError("neu");
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log", "prog_1.log", "prog_2.log",
                                                  "prog_3.log", "prog_4.log"}));
  EXPECT_EQ(readText(current()), file({"ERROR  neu"}));
  EXPECT_EQ(readText(generation(1)), "current");
  EXPECT_EQ(readText(generation(2)), "generation 1");
  EXPECT_EQ(readText(generation(3)), "generation 2");
  EXPECT_EQ(readText(generation(4)), "generation 3");
}

TEST_F(LogFixture, MissingGenerationsAreSkipped) {
  createFolder(tmp / "Log");
  put(current(), "current");
  put(generation(2), "generation 2");
  log.LogFileSize = 0;
  log.LogError("neu");
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log", "prog_1.log", "prog_3.log"}));
  EXPECT_EQ(readText(generation(1)), "current");
  EXPECT_EQ(readText(generation(3)), "generation 2");
  EXPECT_EQ(readText(current()), file({"ERROR  neu"}));
}

TEST_F(LogFixture, OnlyTheCurrentFilePresentGivesGenerationOne) {
  log.LogError("1");
  log.WriteLog("ERROR  2", ".log", true);
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log", "prog_1.log"}));
  EXPECT_EQ(readText(generation(1)), file({"ERROR  1"}));
  EXPECT_EQ(readText(current()), file({"ERROR  2"}));
}

TEST_F(LogFixture, FileOfExactlyTheLimitIsNotRotatedButTheNextLineRotatesIt) {
  log.LogError("1");
  log.LogFileSize = static_cast<std::int32_t>(fileSize(current()));
  log.LogError("2");  // the file is exactly at the limit
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log"}));
  log.LogError("3");  // now it is over it
  EXPECT_EQ(readText(generation(1)), file({"ERROR  1", "ERROR  2"}));
  EXPECT_EQ(readText(current()), file({"ERROR  3"}));
}

class TinyLimit : public LogFixture, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(TinyLimit, EachFileHoldsTheHeaderAndExactlyOneLine) {
  log.LogFileSize = GetParam();
  for (const char* t : {"1", "2", "3"}) log.LogError(t);
  EXPECT_EQ(readText(current()), file({"ERROR  3"}));
  EXPECT_EQ(readText(generation(1)), file({"ERROR  2"}));
  EXPECT_EQ(readText(generation(2)), file({"ERROR  1"}));
}

INSTANTIATE_TEST_SUITE_P(Limits, TinyLimit, ::testing::Values(0, -1, INT_MIN));

TEST_F(LogFixture, RotationGoesByTheExtensionsOwnFiles) {
  log.LogFileSize = 0;
  log.LogError("a");
  log.WriteLog("t1", ".txt", false);
  log.WriteLog("t2", ".txt", false);
  EXPECT_EQ(logFiles(), (std::vector<std::string>{"prog.log", "prog.txt", "prog_1.txt"}));
  EXPECT_EQ(readText(tmp / "Log/prog_1.txt"), file({"t1"}));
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
}  // namespace
