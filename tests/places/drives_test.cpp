/*
 * Checks mount points read from a fixed table text, which gives the same result on any machine,
 * and the roots of the running system, of which only general properties can be checked.
 */
#include "drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_services.h"

namespace {
using Names = std::vector<std::string>;

TEST(Drives, MountPointsAreReadFromTheTableWithTheirEscapesUndone) {
  // An escape is a backslash and three octal digits: \040 is 32, a blank, \011 a tab and \134 a
  // backslash. \09 stays as written, since 9 is no octal digit. The blank line and the one without
  // a second field give no entry.
  const std::string table =
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "tmpfs /run/user/1000 tmpfs rw 0 0\n"
      "/dev/sdb1 /media/anna/USB\\040STICK vfat rw 0 0\n"
      "//server/share /mnt/tab\\011and\\134back cifs rw 0 0\n"
      "odd /mnt/not\\09octal x rw 0 0\n"
      "\n"
      "broken-line-without-fields\n";
  EXPECT_EQ(mountPointsFromTable(table), (Names{"/", "/run/user/1000", "/media/anna/USB STICK",
                                                "/mnt/tab\tand\\back", "/mnt/not\\09octal"}));
  EXPECT_EQ(mountPointsFromTable(""), Names{});
}

// The roots offered are sorted folders, and the system's own root is always among them.
TEST(Drives, TheSystemsRootsAreFoldersAndIncludeItsMainRoot) {
  const Names roots = driveRoots();
#ifdef _WIN32
  const std::string main = "C:\\";
#else
  const std::string main = "/";
#endif
  EXPECT_NE(std::find(roots.begin(), roots.end(), main), roots.end());
  EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end()));
  for (const std::string& root : roots) EXPECT_TRUE(folderExists(root)) << root;
}
}  // namespace
