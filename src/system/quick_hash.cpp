#include "quick_hash.h"

// Inlined whole: the Windows build has the header, not the library.
#define XXH_INLINE_ALL
#include <xxhash.h>

struct QuickHash::State {
  XXH3_state_t xxh;
};

QuickHash::QuickHash() : state_(std::make_unique<State>()) {
  reset();
}

QuickHash::~QuickHash() = default;

void QuickHash::add(const void* data, std::size_t size) {
  XXH3_64bits_update(&state_->xxh, data, size);
}

std::uint64_t QuickHash::value() const {
  return XXH3_64bits_digest(&state_->xxh);
}

void QuickHash::reset() {
  XXH3_64bits_reset(&state_->xxh);
}
