/*
 * Checks how a wanted file name is matched against the names in a folder when they may differ in
 * case. The table cases build FolderNames from a list and ask for one name, expecting either a
 * name back or a NameClash. The remaining tests pin the wording of the clash and run the same
 * lookup on a real folder. Matching compares names through foldedName, and an exact match gets no
 * preference when a second name folds alike.
 */
#include "folder_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "system_traits.h"
#include "temp_folder.h"

namespace {

using Names = std::vector<std::string>;

struct LookupCase {
  const char* name;
  Names inFolder;
  std::string asked;
  // When nothing in the folder matches, the expected result is the asked name itself, as in the
  // case "none"; an empty optional stands for a throw.
  std::optional<std::string> found;  // none: the names clash
};
void PrintTo(const LookupCase& c, std::ostream* os) {
  *os << c.name;
}

class FolderNamesLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FolderNamesLookup, FindsTheOneNameThatDiffersAtMostInCase) {
  const LookupCase& c = GetParam();
  const FolderNames names(c.inFolder);
  if (c.found) {
    EXPECT_EQ(names.find(c.asked), *c.found);
    return;
  }
  try {
    names.find(c.asked);
    FAIL() << "no clash told";
  } catch (const NameClash& e) {
    Names clashing;
    for (const std::string& n : c.inFolder)
      if (foldedName(n) == foldedName(c.asked)) clashing.push_back(n);
    // NameClash gives its names sorted whatever their order in the folder, so the expected list is
    // sorted too. Case matters here: "SCHL2009.DAT" comes before "schl2009.dat".
    std::sort(clashing.begin(), clashing.end());
    EXPECT_EQ(e.names(), clashing);
    for (const std::string& n : clashing)
      EXPECT_NE(e.text().cp1252().find(n), std::string::npos) << n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderNamesLookup,
    ::testing::Values(
        LookupCase{"exact", {"SCHL2009.DAT", "ARB2009.DAT"}, "SCHL2009.DAT", "SCHL2009.DAT"},
        LookupCase{"lower_case", {"schl2009.dat", "arb2009.dat"}, "SCHL2009.DAT", "schl2009.dat"},
        LookupCase{"mixed_case", {"Schl2009.Dat", "Verpaech.DAT"}, "SCHL2009.DAT", "Schl2009.Dat"},
        LookupCase{"lease_file", {"VERPAECH.DAT"}, "Verpaech.dat", "VERPAECH.DAT"},
        LookupCase{"none", {"SCHL2008.DAT", "SCHL2009.DAT.bak"}, "SCHL2009.DAT", "SCHL2009.DAT"},
        // Only a to z fold: an umlaut of another case is another name.
        LookupCase{"no_umlaut_folding", {"\xC3\xA4.DAT"}, "\xC3\x84.DAT", "\xC3\x84.DAT"},
        LookupCase{"two_differ_only_in_case",
                   {"SCHL2009.DAT", "schl2009.dat"},
                   "SCHL2009.DAT",
                   std::nullopt},
        LookupCase{"three_none_exact",
                   {"schl2009.dat", "Schl2009.dat", "SCHL2009.dat"},
                   "SCHL2009.DAT",
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderNames, ClashIsToldWithEveryName) {
  EXPECT_EQ(NameClash({"schl2009.dat", "SCHL2009.DAT"}).text(),
            Text("Die Dateinamen SCHL2009.DAT und schl2009.dat unterscheiden sich nur in Groß- "
                 "und Kleinschreibung"));
  // Byte order puts capitals first, so c, B, a is told as B, a, c, with "und" before the last name
  // only.
  EXPECT_EQ(NameClash({"c", "B", "a"}).text(),
            Text("Die Dateinamen B, a und c unterscheiden sich nur in Groß- und Kleinschreibung"));
}

// One listing of the folder on disk; Windows finds a name in any case itself and is not asked.
TEST(FolderNames, ListsTheFolderOnce) {
  SKIP_ON_WINDOWS("names that differ only in case are one name there");
  TempFolder tmp;
  writeBytes(tmp / "schl2009.dat", {1});
  writeBytes(tmp / "Arb2009.dat", {2});
  writeBytes(tmp / "ARB2009.DAT", {3});
  const FolderNames names = FolderNames::list(tmp.path());
  EXPECT_EQ(names.find("SCHL2009.DAT"), "schl2009.dat");
  EXPECT_EQ(names.find("FLUR2009.DAT"), "FLUR2009.DAT");
  // The exact name is there, yet Arb2009.dat folds to the same name, so the lookup throws.
  EXPECT_THROW(names.find("ARB2009.DAT"), NameClash);

  // A folder that cannot be listed is an error for list, while listIfPossible then answers like an
  // empty folder and hands back the asked name.
  EXPECT_THROW(FolderNames::list(tmp / "fehlt"), FileError);
  EXPECT_EQ(FolderNames::listIfPossible(tmp / "fehlt").find("SCHL2009.DAT"), "SCHL2009.DAT");
}

}  // namespace
