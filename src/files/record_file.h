#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_services.h"
#include "quick_hash.h"

// Reads a file of fixed-size records. The end is reached when the byte position is at or
// beyond the file length; a record that the file holds only in part is a short read, an error.
// readMany reads in large blocks, but errors still surface at the record where they occur; after a
// failed read the next one starts again at the first record not delivered.
class RecordReader {
 public:
  // Opens an existing regular file for reading only (see openInput); throws FileError.
  RecordReader(const std::string& path, std::size_t recordSize);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  std::uint64_t fileLength() const { return length_; }
  // Whether the name still leads to the file as it was opened: nobody wrote, replaced or renamed
  // it meanwhile, so that what was read is one state of it.
  bool unchangedSinceOpen(const std::string& path) const { return fileStamp(path) == opened_; }
  const FileStamp& openedStamp() const { return opened_; }
  // Whether the open file still holds what it held when it was opened: nobody wrote to it (it
  // may have been renamed or replaced under its name since, which leaves it as it is).
  bool contentUnchanged() const;
  // Starts reading again at the first record; throws FileError.
  void rewind();
  // Whether this reading since the last rewind gave the same bytes as the first one did: a file
  // rewritten in place with the same size inside one tick of its file system's clock keeps its
  // stamps, not its bytes. True when the file has been read through once only.
  bool readAsFirstTime() const;
  // Number of whole records the file holds.
  std::uint64_t wholeRecords() const { return length_ / recordSize_; }

  bool atEnd() const { return position_ >= length_; }
  // Reads the next record into dst (recordSize bytes); throws FileError.
  void read(std::uint8_t* dst);
  // Reads up to maxRecords whole records straight into dst, stopping early at the end or at
  // the file's partial tail. Returns the number read; throws FileError on a failed read, with
  // the records before the failure already in dst (see recordsDone()).
  std::size_t readMany(std::uint8_t* dst, std::size_t maxRecords);
  // Records completely delivered so far.
  std::uint64_t recordsDone() const { return position_ / recordSize_; }
  // Closes the file; throws FileError. Harmless when already closed.
  void close();

 private:
  void realign() noexcept;
  void readExactly(std::uint8_t* dst, std::size_t n);
  int fd_ = -1;
  std::size_t recordSize_;
  std::uint64_t length_ = 0;
  std::uint64_t position_ = 0;
  void delivered(const std::uint8_t* data, std::size_t bytes) { pass_.add(data, bytes); }
  FileStamp opened_;
  // The bytes delivered since the open or the last rewind, and those of the first reading.
  QuickHash pass_;
  struct Reading {
    std::uint64_t bytes;
    std::uint64_t hash;
  };
  std::optional<Reading> first_;
};
