/*
 * Delivers fixed-size records from one open descriptor, either singly or in batches, and hashes
 * the bytes as they are handed out. position_ counts only whole delivered records, so after a
 * failed read the descriptor is moved back to it. The length is taken once at the open and bounds
 * all reading. rewind keeps the count and hash of the first pass, against which readAsFirstTime
 * later compares the current one.
 */
#include "record_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file_error.h"
#include "file_services.h"
#include "stop_request.h"
#include "system_calls.h"
#include "text.h"

namespace {
constexpr std::size_t kReadChunk = 8 << 20;
}

RecordReader::RecordReader(const std::string& path, std::size_t recordSize)
    : recordSize_(recordSize) {
  const OpenedInput in = openInput(path);
  fd_ = in.fd;
  length_ = in.length;
  opened_ = in.stamp;
}

void RecordReader::realign() noexcept {
  // A failed read may have consumed part of a record; the next read starts at that record again.
  sys::lseek(fd_, static_cast<off_t>(position_), SEEK_SET);
}

RecordReader::~RecordReader() {
  if (fd_ >= 0) sys::closeQuietly(fd_);
}

void RecordReader::readExactly(std::uint8_t* dst, std::size_t n) {
  while (n > 0) {
    const ssize_t got = sys::read(fd_, dst, std::min(n, kReadChunk));
    if (got <= 0) {
      // Saved first, since the seek in realign may overwrite errno.
      const int err = errno;
      realign();
      if (got == 0) throw FileError(readPastEndText());
      throw FileError(errnoText(err));
    }
    dst += got;
    n -= static_cast<std::size_t>(got);
  }
}

void RecordReader::read(std::uint8_t* dst) {
  if (length_ - std::min(length_, position_) < recordSize_) throw FileError(readPastEndText());
  readExactly(dst, recordSize_);
  delivered(dst, recordSize_);
  position_ += recordSize_;
}

std::size_t RecordReader::readMany(std::uint8_t* dst, std::size_t maxRecords) {
  // A partial tail is not counted: 250 bytes of 100-byte records give 2, then 0, while atEnd stays
  // false.
  const std::uint64_t left = (length_ - std::min(length_, position_)) / recordSize_;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, maxRecords));
  std::size_t done = 0;
  while (done < count) {
    stoprequest::checkpoint();
    // A record larger than the chunk makes the quotient 0; at least one record keeps the loop
    // advancing.
    const std::size_t batch =
        std::max<std::size_t>(1, std::min(count - done, kReadChunk / recordSize_));
    std::size_t bytes = batch * recordSize_;
    std::uint8_t* p = dst + done * recordSize_;
    while (bytes > 0) {
      const ssize_t got = sys::read(fd_, p, bytes);
      if (got < 0 || got == 0) {
        // Whole records already in dst count as read.
        const int err = errno;
        // With 100-byte records and 250 bytes in before the failure, 2 records count and the last
        // 50 bytes are read again.
        const std::size_t whole =
            static_cast<std::size_t>(p - (dst + done * recordSize_)) / recordSize_;
        delivered(dst + done * recordSize_, whole * recordSize_);
        position_ += whole * recordSize_;
        done += whole;
        realign();
        if (got == 0) throw FileError(readPastEndText());
        throw FileError(errnoText(err));
      }
      p += got;
      bytes -= static_cast<std::size_t>(got);
    }
    delivered(dst + done * recordSize_, batch * recordSize_);
    position_ += batch * recordSize_;
    done += batch;
  }
  return done;
}

// The changed stamp is left out because a rename can alter it without touching the content.
bool RecordReader::contentUnchanged() const {
  const std::optional<FileStamp> now = openFileStamp(fd_);
  return now && now->id == opened_.id && now->size == opened_.size &&
         now->modified == opened_.modified;
}

void RecordReader::rewind() {
  if (sys::lseek(fd_, 0, SEEK_SET) != 0) throwErrno();
  // The first reading is the first that read anything: a file opened again after a save of
  // ours wrote it is read once more only by the next save.
  if (!first_ && position_ > 0) first_ = Reading{position_, pass_.value()};
  pass_.reset();
  position_ = 0;
}

// The byte counts must match too, so a later pass stopped short of the first gives false.
bool RecordReader::readAsFirstTime() const {
  return !first_ || (first_->bytes == position_ && first_->hash == pass_.value());
}

void RecordReader::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before closing, so that the destructor does not close the descriptor again after a
  // throw.
  fd_ = -1;
  if (sys::close(fd) != 0) throwErrno();
}
