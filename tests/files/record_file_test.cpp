#include "record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "cp1252.h"
#include "file_error.h"
#include "file_seam.h"
#include "file_services.h"
#include "fixture_records.h"
#include "system_traits.h"
#include "temp_file.h"
#include "temp_folder.h"

namespace {
constexpr std::size_t kSize = 509;

Bytes slice(const Bytes& all, std::size_t record) {
  return Bytes(all.begin() + static_cast<long>(record * kSize),
               all.begin() + static_cast<long>((record + 1) * kSize));
}

// Three whole records followed by 100 bytes of a fourth.
class RecordFileWithTail : public ::testing::Test {
 protected:
  void SetUp() override { writeBytes(path, bytes); }
  TempFolder tmp;
  std::string path = tmp / "SCHL2005.DAT";
  Bytes bytes = patternBytes(kSize * 3 + 100, 7);
};

void expectShortRead(RecordReader& file) {
  Bytes rec(kSize);
  try {
    file.read(rec.data());
    FAIL() << "the partial record was read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("Dateiende"), std::string::npos) << e.what();
  }
}

TEST_F(RecordFileWithTail, RecordByRecordYieldsTheWholeRecordsThenAShortRead) {
  RecordReader file(path, kSize);
  EXPECT_EQ(file.wholeRecords(), 3u);
  std::vector<Bytes> got;
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(file.atEnd());
    Bytes rec(kSize);
    file.read(rec.data());
    got.push_back(rec);
  }
  EXPECT_EQ(got, (std::vector<Bytes>{slice(bytes, 0), slice(bytes, 1), slice(bytes, 2)}));
  EXPECT_FALSE(file.atEnd());
  expectShortRead(file);
  EXPECT_EQ(file.recordsDone(), 3u);
  file.close();
}

TEST_F(RecordFileWithTail, ReadManyStopsBeforeTheTailWhichThenFailsAsAShortRead) {
  RecordReader file(path, kSize);
  Bytes dst(kSize * 10);
  EXPECT_EQ(file.readMany(dst.data(), 10), 3u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + kSize * 3, dst.begin()));
  EXPECT_EQ(file.readMany(dst.data(), 10), 0u);
  EXPECT_FALSE(file.atEnd());
  expectShortRead(file);
}

TEST(RecordFile, EmptyFileYieldsNoRecords) {
  TempFolder tmp;
  writeBytes(tmp / "e.DAT", {});
  RecordReader file(tmp / "e.DAT", kSize);
  EXPECT_TRUE(file.atEnd());
  EXPECT_EQ(file.wholeRecords(), 0u);
  Bytes dst(kSize);
  EXPECT_EQ(file.readMany(dst.data(), 1), 0u);
}

TEST(RecordFile, RecordsReadAndWrittenAgainAreByteForByteEqual) {
  TempFolder tmp;
  const Bytes original = patternBytes(kSize * 4, 9);
  writeBytes(tmp / "in.DAT", original);
  Bytes records(original.size());
  {
    RecordReader file(tmp / "in.DAT", kSize);
    ASSERT_EQ(file.readMany(records.data(), 4), 4u);
    EXPECT_TRUE(file.atEnd());
  }
  writeFileAtomically(tmp / "out.DAT", records.data(), records.size());
  EXPECT_EQ(readBytes(tmp / "out.DAT"), original);
  writeFileAtomically(tmp / "empty.DAT", records.data(), 0);
  EXPECT_EQ(readBytes(tmp / "empty.DAT"), Bytes{});
}

// Whatever stands under the name, only a regular file is read, and nothing waits: a FIFO
// without a writer, a device or a looping link fail at once with a text of their own.
TEST(RecordFile, OnlyARegularFileOpens) {
  SKIP_ON_WINDOWS("no FIFOs, no /dev/zero, symbolic links only with a privilege");
#ifndef _WIN32
  TempFolder tmp;
  createFolder(tmp / "folder");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("/dev/zero", (tmp / "device").c_str()), 0);
  ASSERT_EQ(::symlink("loop", (tmp / "loop").c_str()), 0);
  writeBytes(tmp / "target", patternBytes(kSize, 1));
  ASSERT_EQ(::symlink("target", (tmp / "link").c_str()), 0);
  struct Case {
    const char* name;
    const char* text;  // UTF-8; empty: opens
  };
  for (const Case& c : {Case{"folder", "Ist ein Ordner"}, Case{"fifo", "Keine reguläre Datei"},
                        Case{"device", "Keine reguläre Datei"},
                        Case{"loop", "Zu viele Ebenen symbolischer Verknüpfungen"},
                        Case{"none", "Datei oder Ordner nicht gefunden"}, Case{"link", ""}}) {
    try {
      RecordReader file(tmp / c.name, kSize);
      EXPECT_STREQ(c.text, "") << c.name;
      EXPECT_EQ(file.wholeRecords(), 1u);
    } catch (const FileError& e) {
      EXPECT_EQ(cp1252ToUtf8(e.what()), c.text) << c.name;
    }
    EXPECT_TRUE(nameExists(tmp / c.name) == (std::string(c.name) != "none")) << c.name;
  }
#endif
}

TEST(RecordFile, InjectedOpenAndCloseFailuresSurfaceAsFileError) {
  TempFolder tmp;
  writeBytes(tmp / "f", patternBytes(kSize, 1));
  {
    fileseam::Scoped armed({FileOp::Open, 1});
    EXPECT_THROW(RecordReader(tmp / "f", kSize), FileError);
  }
  RecordReader file(tmp / "f", kSize);
  fileseam::Scoped armed({FileOp::Close, 1});
  EXPECT_THROW(file.close(), FileError);
  EXPECT_NO_THROW(file.close());
}

// A failed read names no record as read that is not whole in dst, and reading on after it
// delivers the rest in order.
TEST(RecordFile, InjectedReadFailureKeepsTheRecordsBeforeItAndReadingGoesOn) {
  TempFolder tmp;
  // More than one block of readMany.
  const std::size_t count = (8u << 20) / kSize + 50;
  const Bytes original = patternBytes(kSize * count, 3);
  writeBytes(tmp / "big", original);
  for (std::uint64_t n = 1;; ++n) {
    RecordReader file(tmp / "big", kSize);
    Bytes dst(original.size());
    std::size_t done = 0;
    {
      fileseam::Scoped armed({FileOp::Read, n});
      try {
        done = file.readMany(dst.data(), count);
      } catch (const FileError& e) {
        EXPECT_STRNE(e.what(), "");
        done = static_cast<std::size_t>(file.recordsDone());
      }
      if (!fileseam::injected()) {
        EXPECT_EQ(done, count);
        EXPECT_EQ(dst, original);
        EXPECT_GE(n, 3u) << "readMany should need more than one read";
        break;
      }
    }
    ASSERT_LT(done, count);
    EXPECT_TRUE(
        std::equal(dst.begin(), dst.begin() + static_cast<long>(done * kSize), original.begin()));
    done += file.readMany(dst.data() + done * kSize, count - done);
    EXPECT_EQ(done, count);
    EXPECT_EQ(dst, original);
  }
}

TEST(RecordFile, InjectedReadFailureOfASingleRecordCanBeRetried) {
  TempFolder tmp;
  const Bytes original = patternBytes(kSize * 2, 4);
  writeBytes(tmp / "f", original);
  RecordReader file(tmp / "f", kSize);
  Bytes rec(kSize);
  {
    fileseam::Scoped armed({FileOp::Read, 1});
    EXPECT_THROW(file.read(rec.data()), FileError);
  }
  EXPECT_EQ(file.recordsDone(), 0u);
  file.read(rec.data());
  EXPECT_EQ(rec, slice(original, 0));
}

TEST(RecordFile, PartialReadsStillDeliverWholeRecords) {
  TempFolder tmp;
  const Bytes original = patternBytes(kSize * 5, 5);
  writeBytes(tmp / "f", original);
  fileseam::Scoped armed({FileOp::Read, 1, true, true});
  RecordReader one(tmp / "f", kSize);
  Bytes rec(kSize);
  for (std::size_t i = 0; i < 5; ++i) {
    one.read(rec.data());
    EXPECT_EQ(rec, slice(original, i));
  }
  RecordReader many(tmp / "f", kSize);
  Bytes dst(original.size());
  EXPECT_EQ(many.readMany(dst.data(), 5), 5u);
  EXPECT_EQ(dst, original);
  EXPECT_TRUE(fileseam::injected());
}

// The file shrank under the reader; once it is whole again, reading resumes at the first
// record not delivered rather than in the middle of one.
TEST(RecordFile, AfterAShortReadTheNextReadStartsAtARecordBoundary) {
  TempFolder tmp;
  const Bytes original = patternBytes(kSize * 4, 6);
  writeBytes(tmp / "f", original);
  RecordReader file(tmp / "f", kSize);
  writeBytes(tmp / "f", Bytes(original.begin(), original.begin() + kSize * 2 + kSize / 2));
  Bytes dst(original.size());
  EXPECT_THROW(file.readMany(dst.data(), 4), FileError);
  EXPECT_EQ(file.recordsDone(), 2u);
  writeBytes(tmp / "f", original);
  Bytes rec(kSize);
  file.read(rec.data());
  EXPECT_EQ(rec, slice(original, 2));
}
}  // namespace

// A second reading of a file tells whether it gave the bytes of the first, also where the file
// was rewritten in place with its size and content time as they were (a file system whose clock
// ticks in seconds keeps both), and where the second reading went only part of the way.
TEST(RecordFile, ASecondReadingTellsWhetherItGaveTheBytesOfTheFirst) {
  struct Case {
    const char* name;
    bool rewrite;
    std::size_t recordsSecondTime;
    bool same;
  };
  for (const Case& c : {Case{"as before", false, 4, true}, Case{"rewritten", true, 4, false},
                        Case{"read in part", false, 3, false}}) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    const std::string path = tmp / "ARB2009.DAT";
    writeBytes(path, patternBytes(4 * 16, 1));
    RecordReader reader(path, 16);
    std::vector<std::uint8_t> records(4 * 16);
    ASSERT_EQ(reader.readMany(records.data(), 4), 4u);
    EXPECT_TRUE(reader.readAsFirstTime());
    if (c.rewrite) {
      const auto written = std::filesystem::last_write_time(path);
      Bytes other = patternBytes(4 * 16, 1);
      other[40] ^= 0xFF;
      writeBytes(path, other);
      // Where the stamps cannot tell (most systems), only the bytes can.
      std::filesystem::last_write_time(path, written);
    }
    reader.rewind();
    ASSERT_EQ(reader.readMany(records.data(), c.recordsSecondTime), c.recordsSecondTime);
    EXPECT_EQ(reader.readAsFirstTime(), c.same);
  }
}
