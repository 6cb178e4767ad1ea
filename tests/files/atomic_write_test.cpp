// The atomic replace under a failure at each of its steps in turn: whatever fails, the target
// holds the old or the complete new content, no temporary file is left behind and the old
// file's permission bits survive.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <ostream>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_error.h"
#include "file_seam.h"
#include "file_services.h"
#include "fixture_records.h"
#include "system_traits.h"
#include "temp_file.h"
#include "temp_folder.h"

namespace {
const Bytes kOld = patternBytes(1000, 1);
// Two and a half copy chunks, so that the copy reads and writes more than once.
const Bytes kNew = patternBytes((5u << 20) / 2, 2);

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

struct Replace {
  const char* name;
  std::function<void(const TempFolder&)> run;  // replaces tmp/"target" by kNew
  std::uint64_t operations;                    // at the least, when nothing fails
};
void PrintTo(const Replace& c, std::ostream* os) {
  *os << c.name;
}

void byWriter(const TempFolder& tmp) {
  AtomicFileWriter out(tmp / "target");
  const std::size_t third = kNew.size() / 3;
  out.write(kNew.data(), third);
  out.write(kNew.data() + third, third);
  out.write(kNew.data() + 2 * third, kNew.size() - 2 * third);
  out.commit();
}
void byWriteFile(const TempFolder& tmp) {
  writeFileAtomically(tmp / "target", kNew.data(), kNew.size());
}
void byCopy(const TempFolder& tmp) {
  copyFile(tmp / "source", tmp / "target");
}

struct WalkCase {
  Replace replace;
  bool persistent;
};
void PrintTo(const WalkCase& c, std::ostream* os) {
  *os << c.replace.name << (c.persistent ? " persistent" : " transient");
}

class AtomicReplace : public ::testing::TestWithParam<WalkCase> {};

TEST_P(AtomicReplace, FaultAtEachStepLeavesOldOrNewAndNoTemporaryFile) {
  const WalkCase& c = GetParam();
  bool sawOld = false, sawNew = false;
  std::uint64_t n = 1;
  for (;; ++n) {
    TempFolder tmp;
    writeBytes(tmp / "source", kNew);
    writeBytes(tmp / "target", kOld);
    if (kPermissionBits) {
      ASSERT_EQ(::chmod((tmp / "target").c_str(), 0640), 0);
    }
    bool failed = false;
    {
      fileseam::Scoped armed({std::nullopt, n, c.persistent});
      try {
        c.replace.run(tmp);
      } catch (const FileError&) {
        failed = true;
      }
      if (!fileseam::injected()) {
        EXPECT_FALSE(failed);
        EXPECT_EQ(readBytes(tmp / "target"), kNew);
        break;
      }
    }
    SCOPED_TRACE("fault at operation " + std::to_string(n));
    EXPECT_TRUE(failed) << "a fault was injected but the replace reported success";
    const Bytes now = readBytes(tmp / "target");
    EXPECT_TRUE(now == kOld || now == kNew);
    sawOld |= now == kOld;
    sawNew |= now == kNew;
    EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"source", "target"}));
    if (kPermissionBits) {
      EXPECT_EQ(modeOf(tmp / "target"), 0640u);
    }
  }
  EXPECT_GT(n, c.replace.operations);
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew) << "a failing folder sync comes after the rename";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AtomicReplace,
    // Temporary file open, writes, fsync, close, rename, folder open and
    // fsync; the copy adds its own step, the source's open, reads up to its length and close.
    ::testing::Values(WalkCase{{"Writer", byWriter, 9}, false},
                      WalkCase{{"Writer", byWriter, 9}, true},
                      WalkCase{{"WriteFile", byWriteFile, 7}, false},
                      WalkCase{{"WriteFile", byWriteFile, 7}, true},
                      WalkCase{{"Copy", byCopy, 15}, false}, WalkCase{{"Copy", byCopy, 15}, true}),
    [](const auto& info) {
      return std::string(info.param.replace.name) +
             (info.param.persistent ? "Persistent" : "Transient");
    });

class ShortWrites : public ::testing::TestWithParam<Replace> {};

TEST_P(ShortWrites, AreContinuedUntilEverythingIsWritten) {
  for (const bool persistent : {false, true}) {
    TempFolder tmp;
    writeBytes(tmp / "source", kNew);
    writeBytes(tmp / "target", kOld);
    fileseam::Scoped armed({FileOp::Write, 1, persistent, true});
    GetParam().run(tmp);
    EXPECT_TRUE(fileseam::injected());
    // More writes than the replace makes when none of them falls short.
    EXPECT_GT(fileseam::counted(), GetParam().operations);
    EXPECT_EQ(readBytes(tmp / "target"), kNew);
  }
}

INSTANTIATE_TEST_SUITE_P(Replaces, ShortWrites,
                         ::testing::Values(Replace{"Writer", byWriter, 3},
                                           Replace{"WriteFile", byWriteFile, 1},
                                           Replace{"Copy", byCopy, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicWriter, AbandonedWriterLeavesTheTargetAndNoTemporaryFile) {
  TempFolder tmp;
  writeBytes(tmp / "target", kOld);
  {
    AtomicFileWriter out(tmp / "target");
    out.write(kNew.data(), 10);
  }
  EXPECT_EQ(readBytes(tmp / "target"), kOld);
  EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"target"}));
}

TEST(AtomicWriter, NewFileGetsTheUsualPermissionBits) {
  SKIP_ON_WINDOWS("no permission bits and no umask");
  TempFolder tmp;
  const mode_t mask = ::umask(022);
  writeFileAtomically(tmp / "new", kOld.data(), kOld.size());
  ::umask(mask);
  EXPECT_EQ(modeOf(tmp / "new"), 0644u);
}
// Blocks of several megabytes that start on a page take the direct path to the disk; a tail
// that is not a whole page, a short or failed write on the way, and an unaligned start must all
// still give the whole file or leave the old one.
TEST(AtomicWriter, LargeAlignedBlocksArriveWhole) {
  const std::size_t size = (5u << 20) + 123;
  std::vector<std::uint8_t> storage(size + 3 * 4096);
  std::uint8_t* const block =
      storage.data() + (4096 - reinterpret_cast<std::uintptr_t>(storage.data()) % 4096) % 4096;
  for (std::size_t i = 0; i < size + 4096; ++i)
    block[i] = static_cast<std::uint8_t>(i * 131 + i / 4096);
  TempFolder tmp;
  const std::string path = tmp / "big.DAT";
  const auto expect = [&](const std::uint8_t* from) {
    const Bytes got = readBytes(path);
    ASSERT_EQ(got.size(), size);
    EXPECT_EQ(0, std::memcmp(got.data(), from, size));
  };
  writeFileAtomically(path, block, size);
  expect(block);
  writeFileAtomically(path, block + 1, size);  // not on a page: the ordinary way
  expect(block + 1);

  for (const bool partial : {true, false}) {
    for (std::uint64_t n = 1;; ++n) {
      writeBytes(path, {1, 2, 3});
      fileseam::Scoped armed({FileOp::Write, n, false, partial});
      bool failed = false;
      try {
        writeFileAtomically(path, block, size);
      } catch (const FileError&) {
        failed = true;
      }
      if (!fileseam::injected()) break;
      EXPECT_EQ(failed, !partial) << n;
      if (partial) {
        expect(block);
      } else {
        EXPECT_EQ(readBytes(path), (Bytes{1, 2, 3})) << n;
      }
      EXPECT_EQ(listFolder(tmp.path()), std::vector<std::string>{"big.DAT"});
    }
  }
}

}  // namespace
