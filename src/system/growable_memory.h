#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

// Large blocks of fresh memory for lists of millions of records, grown without their content
// being copied where the system allows it.
namespace growable {
// A block of `bytes` (a multiple of 4096) holding the content of `old` (a block of this kind of
// `oldBytes`, or nullptr), which is gone afterwards. New bytes are zero. Throws std::bad_alloc.
void* resize(void* old, std::size_t oldBytes, std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;

// A block for passing data on, starting on a page. A large one is of the kind above, its pages
// there from the start (a page fault for each would cost more than the copying into it).
class Block {
 public:
  Block() = default;
  explicit Block(std::size_t bytes);
  ~Block();
  Block(Block&& other) noexcept
      : bytes_(std::exchange(other.bytes_, 0)), data_(std::exchange(other.data_, nullptr)) {}
  Block& operator=(Block&& other) noexcept {
    std::swap(bytes_, other.bytes_);
    std::swap(data_, other.data_);
    return *this;
  }
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
  std::uint8_t* data_ = nullptr;
};
}  // namespace growable
