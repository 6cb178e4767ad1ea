/*
 * Checks how the program finds its own path and version, and how names of neighbouring files are
 * derived from a path.
 */
#include "program_info.h"

#include <gtest/gtest.h>

#include <string>

#include "file_services.h"
#include "path_rules.h"

namespace {
TEST(ProgramInfo, ReplaceExtension) {
  struct Case {
    std::string path, ext, expected;
  };
  // Only the part from the last dot of the file name is replaced, so "prog.tar.gz" keeps ".tar",
  // and ".hidden" counts as extension entirely.
  const Case cases[] = {
      {"/opt/g/prog.exe", ".INI", "/opt/g/prog.INI"}, {"/opt/g/prog", ".INI", "/opt/g/prog.INI"},
      {"/opt/g.d/prog", ".INI", "/opt/g.d/prog.INI"}, {"prog.tar.gz", ".INI", "prog.tar.INI"},
      {"prog.exe", "_1.log", "prog_1.log"},           {"prog", "_12.log", "prog_12.log"},
      {"/opt/g/.hidden", ".INI", "/opt/g/.INI"},      {"prog.", ".log", "prog.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(replaceExtension(c.path, c.ext), c.expected) << c.path;
}

TEST(ProgramInfo, RunningProgramPathNamesThisTestProgram) {
  const std::string path = runningProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_GT(rootLength(path), 0u) << path;  // a full path
  EXPECT_TRUE(fileExists(path));
#ifdef _WIN32
  // Tied to the test program's file name; renaming the program means changing it here.
  EXPECT_EQ(fileNameOf(path), "system_tests.exe");
#else
  EXPECT_EQ(fileNameOf(path), "system_tests");
#endif
}

TEST(ProgramInfo, ProductVersionIsKnown) {
  const auto v = productVersion();
  // Ends the test here if there is no version, as the lines below dereference it.
  ASSERT_TRUE(v.has_value());
  EXPECT_GE(v->major, 0);
  EXPECT_LE(v->major, 0xFFFF);
}
}  // namespace
