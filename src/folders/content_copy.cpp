#include "content_copy.h"

#include <algorithm>
#include <cstdint>

#include "content_sink.h"
#include "file_error.h"
#include "growable_memory.h"
#include "system_calls.h"

namespace {
void copyHashed(const OpenedInput& in, TempFile& out, HashAside& hash, growable::Block& blocks,
                std::size_t size) {
  std::size_t current = 0;
  std::uint64_t left = in.length;
  while (left > 0) {
    std::uint8_t* const block = blocks.data() + current * size;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, size));
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = sys::read(in.fd, block + got, want - got);
      if (n < 0) throwErrno();
      // A file that shrank meanwhile cannot give the copy its promised length.
      if (n == 0) throw FileError(readPastEndText());
      got += static_cast<std::size_t>(n);
    }
    hash.add(block, got);
    out.write(block, got);
    left -= got;
    current ^= 1;
  }
}
}  // namespace

bool copyContent(const OpenedInput& in, TempFile& out, HashAside* hash) {
  if (out.cloneFrom(in.fd, in.length)) return false;
  if (hash == nullptr) {
    copyInto(in.fd, in.length, out);
    return true;
  }
  // Two blocks taken in turn: one is hashed while the other is read and written. Whole pages,
  // so that large blocks go to the disk past the page cache as staged files do.
  constexpr std::size_t kPage = ContentSink::kPageBytes;
  const std::size_t size = static_cast<std::size_t>(
      std::min<std::uint64_t>(ContentSink::kBlockBytes,
                              (std::max<std::uint64_t>(in.length, 1) + kPage - 1) / kPage * kPage));
  growable::Block blocks(2 * size);
  try {
    copyHashed(in, out, *hash, blocks, size);
  } catch (...) {
    // The block in hand must be hashed before the blocks go.
    try {
      hash->wait();
    } catch (...) {
    }
    throw;
  }
  hash->wait();
  return true;
}
