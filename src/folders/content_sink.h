#pragma once

#include <cstddef>
#include <cstdint>

// Where content goes into a staged file, block by block. The writer fills the block it is lent
// and hands it over; the staging may go on reading a block it was handed (hashing it) while the
// writer fills the next one, so a block is never the writer's once handed over.
class ContentSink {
 public:
  // A block holds at most this many bytes, in whole pages.
  static constexpr std::size_t kBlockBytes = 4 << 20;
  static constexpr std::size_t kPageBytes = 4096;

  virtual ~ContentSink() = default;
  // The block to fill, starting on a page: room for blockSize() bytes.
  virtual std::uint8_t* block() = 0;
  // kBlockBytes, or less where the content is smaller; always whole pages.
  virtual std::size_t blockSize() const = 0;
  // The first bytes of the block are the next part of the content.
  virtual void put(std::size_t bytes) = 0;
};
