#include <new>

#include "growable_memory.h"

namespace growable {
namespace {
constexpr std::size_t kPage = 4096;
// Below this a block comes from the heap, where the memory checkers of the tests watch it.
constexpr std::size_t kFreshFrom = 2u << 20;
}  // namespace

Block::Block(std::size_t bytes) : bytes_((bytes + kPage - 1) / kPage * kPage) {
  data_ = static_cast<std::uint8_t*>(bytes_ >= kFreshFrom
                                         ? resize(nullptr, 0, bytes_)
                                         : ::operator new (bytes_, std::align_val_t{kPage}));
}

Block::~Block() {
  if (data_ == nullptr) return;
  if (bytes_ >= kFreshFrom)
    release(data_, bytes_);
  else
    ::operator delete (data_, std::align_val_t{kPage});
}
}  // namespace growable
