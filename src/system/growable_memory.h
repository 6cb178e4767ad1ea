#pragma once

#include <cstddef>

// Large blocks of fresh memory for lists of millions of records, grown without their content
// being copied where the system allows it.
namespace growable {
// A block of `bytes` (a multiple of 4096) holding the content of `old` (a block of this kind of
// `oldBytes`, or nullptr), which is gone afterwards. New bytes are zero. Throws std::bad_alloc.
void* resize(void* old, std::size_t oldBytes, std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;
}  // namespace growable
