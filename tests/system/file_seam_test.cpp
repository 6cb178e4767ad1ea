/*
 * Checks that planned faults hit exactly the chosen file operations and that the counters agree.
 * runOps performs a fixed sequence of five operations through the sys calls, and the tests compare
 * its failures with a plan of operation kind, position, persistence and partial transfer. The plan
 * and its counters are shared by the whole process, so each test arms its own plan and disarms it
 * or lets Scoped end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "file_seam.h"
#include "system_calls.h"
#include "temp_folder.h"

namespace {
using fileseam::FaultPlan;

// Runs open, three writes and close on a fresh file and tells which of the five failed.
std::vector<bool> runOps(const std::string& path) {
  std::vector<bool> failed;
  const int fd = sys::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  failed.push_back(fd < 0);
  // After an injected open failure the file is opened past the seam, so the writes and the close
  // still get a valid descriptor and the count stays untouched.
  const int target =
      fd >= 0 ? fd : sys::realFileSystem().open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (int i = 0; i < 3; ++i) failed.push_back(sys::write(target, "abcd", 4) < 0);
  failed.push_back(sys::close(target) != 0);
  return failed;
}

struct SeamCase {
  const char* name;
  FaultPlan plan;
  std::vector<bool> failed;  // open, write, write, write, close
  // Operations of the plan's kind only; a plan without a kind counts all five.
  std::uint64_t counted;
};
void PrintTo(const SeamCase& c, std::ostream* os) {
  *os << c.name;
}

class FileSeamPlans : public ::testing::TestWithParam<SeamCase> {};

TEST_P(FileSeamPlans, FailExactlyTheOperationsThePlanNames) {
  TempFolder tmp;
  const SeamCase& c = GetParam();
  fileseam::Scoped armed(c.plan);
  EXPECT_EQ(runOps(tmp / "f"), c.failed);
  EXPECT_EQ(fileseam::counted(), c.counted);
  EXPECT_EQ(fileseam::injected(), c.plan.nth != 0);
}

// Position 3 among all kinds is the second write, as the open comes first; among writes alone that
// write has position 2. A persistent plan also fails what follows, but only in its own kind: the
// persistent write plan lets the close succeed.
INSTANTIATE_TEST_SUITE_P(
    Plans, FileSeamPlans,
    ::testing::Values(
        SeamCase{"None", {}, {false, false, false, false, false}, 5},
        SeamCase{
            "AllKindsTransient", {std::nullopt, 3, false}, {false, false, true, false, false}, 5},
        SeamCase{
            "AllKindsPersistent", {std::nullopt, 3, true}, {false, false, true, true, true}, 5},
        SeamCase{
            "WritesTransient", {FileOp::Write, 2, false}, {false, false, true, false, false}, 3},
        SeamCase{
            "WritesPersistent", {FileOp::Write, 2, true}, {false, false, true, true, false}, 3},
        SeamCase{"FirstOpen", {FileOp::Open, 1, false}, {true, false, false, false, false}, 1},
        SeamCase{"Close", {FileOp::Close, 1, true}, {false, false, false, false, true}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileSeam, PlanBeyondTheLastOperationInjectsNothing) {
  TempFolder tmp;
  fileseam::Scoped armed({FileOp::Write, 4, false});
  EXPECT_EQ(runOps(tmp / "f"), std::vector<bool>(5, false));
  EXPECT_EQ(fileseam::counted(), 3u);
  EXPECT_FALSE(fileseam::injected());
}

TEST(FileSeam, DisarmStopsFaultsButKeepsCountingAndArmStartsAfresh) {
  TempFolder tmp;
  fileseam::arm({FileOp::Write, 1, true});
  EXPECT_EQ(runOps(tmp / "f")[1], true);
  fileseam::disarm();
  EXPECT_EQ(runOps(tmp / "f"), std::vector<bool>(5, false));
  // Three writes from each run: the disarmed plan still counts its kind, and still reports the
  // earlier injection.
  EXPECT_EQ(fileseam::counted(), 6u);
  EXPECT_TRUE(fileseam::injected());
  fileseam::arm({});
  EXPECT_EQ(fileseam::counted(), 0u);
  EXPECT_FALSE(fileseam::injected());
  // No Scoped ends this plan, so it is disarmed by hand for the tests that follow.
  fileseam::disarm();
}

TEST(FileSeam, PartialTransferMovesPartOfTheBytesWithoutFailing) {
  TempFolder tmp;
  const int fd = sys::realFileSystem().open((tmp / "f").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  {
    fileseam::Scoped armed({FileOp::Write, 1, true, true});
    // Half of the eight bytes go out; with the single byte below, the file holds "abcdx".
    EXPECT_EQ(sys::write(fd, "abcdefgh", 8), 4);
    EXPECT_TRUE(fileseam::injected());
  }
  {
    // One byte cannot be split, so nothing is injected.
    fileseam::Scoped armed({FileOp::Write, 1, true, true});
    EXPECT_EQ(sys::write(fd, "x", 1), 1);
    EXPECT_FALSE(fileseam::injected());
  }
  sys::lseek(fd, 0, SEEK_SET);
  char buf[8];
  {
    fileseam::Scoped armed({FileOp::Read, 1, false, true});
    // Two of the four bytes arrive. The plan is not persistent, so the next read gets the three
    // that remain.
    EXPECT_EQ(sys::read(fd, buf, 4), 2);
    EXPECT_EQ(sys::read(fd, buf + 2, 4), 3);
  }
  EXPECT_EQ(std::string(buf, 5), "abcdx");
  {
    // A partial plan does not make other operations fail.
    fileseam::Scoped armed({std::nullopt, 1, true, true});
    EXPECT_EQ(sys::close(fd), 0);
    EXPECT_FALSE(fileseam::injected());
  }
}
}  // namespace
