// What a replaced file carries beside its bits (access list, user attributes) goes to the file
// that replaces it and to its backup; where it cannot, an access list that names others refuses
// the save before anything changes, anything else is noted and the save goes on. Attributes only
// the system or root may set are never written; where the new file lacks them, that is noted in
// the same one note of the file.
#include <gtest/gtest.h>

#include <cerrno>

#include "file_error.h"
#include "fixture_records.h"
#include "folder_transaction.h"
#include "forwarding_file_system.h"
#include "path_rules.h"
#include "temp_folder.h"

namespace {

// Reports the given extended access for SCHL2009.DAT and fails every write of one with the
// given error (0: none).
class FakeAccess : public ForwardingFileSystem {
 public:
  int readExtendedAccess(const char* path, sys::ExtendedAccess& out) override {
    out = {};
    if (fileNameOf(path) == "SCHL2009.DAT") out = given;
    return 0;
  }
  int writeExtendedAccess(int, const sys::ExtendedAccess& access) override {
    if (failWith != 0) {
      errno = failWith;
      return -1;
    }
    written.push_back(access);
    return 0;
  }
  // A file system without hard links (FAT) makes the transaction's second name of the replaced
  // file a copy.
  int link(const char* from, const char* to) override {
    if (links) return ForwardingFileSystem::link(from, to);
    errno = EPERM;
    return -1;
  }
  sys::ExtendedAccess given;
  int failWith = 0;
  bool links = true;
  std::vector<sys::ExtendedAccess> written;
};

struct AccessCase {
  const char* name;
  bool list, namesOthers, attributes, system;
  int failWith;
  bool refused, noted;
};
void PrintTo(const AccessCase& c, std::ostream* os) {
  *os << c.name;
}

class ExtendedAccessTest : public ::testing::TestWithParam<AccessCase> {
 protected:
  static void check(const TempFolder& tmp, const AccessCase& c, bool links);
};

// The backup is a copy that takes all the replaced file carries, whether the file system has
// links or not.
TEST_P(ExtendedAccessTest, GoesToTheNewFileAndItsBackupOrIsToldOrRefusesTheSave) {
  for (const bool links : {true, false}) {
    TempFolder tmp;
    SCOPED_TRACE(links ? "with links" : "without links");
    check(tmp, GetParam(), links);
  }
}

void ExtendedAccessTest::check(const TempFolder& tmp, const AccessCase& c, bool links) {
  const std::string data = tmp / "SCHL2009.DAT";
  writeBytes(data, patternBytes(509, 1));
  FakeAccess fs;
  fs.links = links;
  if (c.list) fs.given.accessList = {2, 0, 0, 0, 1, 0, 6, 0};
  fs.given.namesOthers = c.namesOthers;
  if (c.attributes) fs.given.attributes = {{"user.note", "Schlag am Bach"}};
  if (c.system) fs.given.systemAttributes = {{"security.x", "1"}, {"trusted.x", "2"}};
  fs.failWith = c.failWith;
  const Bytes content = patternBytes(509, 2);

  FolderTransaction tx(tmp.path());
  try {
    tx.stageCopy("SCHL2009.DAT", "SCHL2009.bak");
    tx.stageFile("SCHL2009.DAT", content.data(), content.size(), 0666);
    tx.commit();
    EXPECT_FALSE(c.refused) << "saved with an access list that names others lost";
  } catch (const FileError& e) {
    EXPECT_TRUE(c.refused) << toUtf8(e.text());
    EXPECT_EQ(e.text(), accessListNotKeptText(errnoText(c.failWith)));
    EXPECT_EQ(readBytes(data), patternBytes(509, 1));
    EXPECT_FALSE(nameExists(tmp / "SCHL2009.bak"));
    return;
  }
  EXPECT_EQ(readBytes(data), content);
  EXPECT_EQ(readBytes(tmp / "SCHL2009.bak"), patternBytes(509, 1));
  const auto& notes = tx.accessNotes();
  for (const sys::ExtendedAccess& w : fs.written) EXPECT_TRUE(w.systemAttributes.empty());
  if (c.noted) {
    // Told once, for the new file: its backup lost the same.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].first, "SCHL2009.DAT");
    const Text lost = c.failWith == 0 ? Text() : accessNotKeptText(errnoText(c.failWith));
    const Text system = systemAttributesNotKeptText(Text("security.x, trusted.x"));
    EXPECT_EQ(notes[0].second, !c.system ? lost : lost.empty() ? system : lost + "; " + system);
  } else {
    EXPECT_TRUE(notes.empty());
    // List and attributes each, to every file made; without links the transaction's own second
    // name of the replaced file is a copy as well.
    ASSERT_EQ(fs.written.size(), (links ? 2u : 3u) * (c.list + c.attributes));
    EXPECT_EQ(fs.written.front().accessList, fs.given.accessList);
    EXPECT_EQ(fs.written.back().attributes, fs.given.attributes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtendedAccessTest,
    ::testing::Values(
        AccessCase{"all_taken", true, true, true, false, 0, false, false},
        AccessCase{"list_naming_others_lost", true, true, false, false, EPERM, true, false},
        AccessCase{"list_as_the_bits_lost", true, false, false, false, EPERM, false, true},
        AccessCase{"attributes_lost", false, false, true, false, ENOTSUP, false, true},
        AccessCase{"system_attributes_left", false, false, false, true, 0, false, true},
        AccessCase{"attributes_and_system_ones_lost", false, false, true, true, ENOTSUP, false,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
