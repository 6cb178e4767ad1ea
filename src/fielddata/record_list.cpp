/*
 * Manages the block behind a record list, which is either its own, obtained from growable, or room
 * lent by another list. Appends go through appendUninitialised, which grows the block when it is
 * full, so pointers to records hold only until the next growth. lendTail and takeLent let a second
 * list fill the room behind the first one's records in place.
 */
#include "record_list.h"

#include <cstring>
#include <functional>

#include "growable_memory.h"

namespace {
std::size_t roundUp(std::size_t bytes, std::size_t to) {
  return (bytes + to - 1) / to * to;
}
}  // namespace

RecordList::~RecordList() {
  clear();
}

RecordList::RecordList(RecordList&& o) noexcept
    : recordSize_(o.recordSize_),
      data_(o.data_),
      count_(o.count_),
      capacity_(o.capacity_),
      mappedBytes_(o.mappedBytes_),
      borrowed_(o.borrowed_) {
  // The source gives up the block, or both destructors would release it.
  o.data_ = nullptr;
  o.count_ = o.capacity_ = o.mappedBytes_ = 0;
  o.borrowed_ = false;
}

RecordList& RecordList::operator=(RecordList&& o) noexcept {
  if (this != &o) {
    clear();
    recordSize_ = o.recordSize_;
    data_ = o.data_;
    count_ = o.count_;
    capacity_ = o.capacity_;
    mappedBytes_ = o.mappedBytes_;
    borrowed_ = o.borrowed_;
    o.data_ = nullptr;
    o.count_ = o.capacity_ = o.mappedBytes_ = 0;
    o.borrowed_ = false;
  }
  return *this;
}

void RecordList::reserve(std::size_t count) {
  if (count <= capacity_) return;
  // Memory comes in steps of 4096 bytes: 100 records of 509 bytes need 50900, get 53248 and so
  // have room for 104.
  const std::size_t bytes = roundUp(count * recordSize_ == 0 ? 1 : count * recordSize_, 4096);
  // Lent memory belongs to the lender, so a borrower starts a fresh block and neither resizes nor
  // releases the old one.
  void* p = borrowed_ ? growable::resize(nullptr, 0, bytes)
                      : growable::resize(data_, mappedBytes_, bytes);
  if (borrowed_) {
    // Outgrew the lent room: the records move into this block of our own.
    if (count_ > 0) std::memcpy(p, data_, count_ * recordSize_);
    borrowed_ = false;
  }
  data_ = static_cast<std::uint8_t*>(p);
  mappedBytes_ = bytes;
  capacity_ = bytes / recordSize_;
}

void RecordList::grow(std::size_t minCount) {
  // Doubling keeps the number of growths small for long runs of appends; a larger minCount wins.
  std::size_t target = capacity_ < 16 ? 16 : capacity_ * 2;
  if (target < minCount) target = minCount;
  reserve(target);
}

std::uint8_t* RecordList::appendUninitialised(std::size_t count) {
  if (count_ + count > capacity_) grow(count_ + count);
  std::uint8_t* p = at(count_);
  count_ += count;
  return p;
}

void RecordList::append(const std::uint8_t* record) {
  append(record, 1);
}

void RecordList::append(const std::uint8_t* records, std::size_t count) {
  if (count == 0) return;
  // Records of this list itself move when it grows: they are found again by their place.
  const std::less<const std::uint8_t*> before;
  // std::less also orders pointers into unrelated blocks, which a plain comparison does not
  // promise.
  const bool own = !before(records, data_) && before(records, data_ + byteSize());
  const std::size_t offset = own ? static_cast<std::size_t>(records - data_) : 0;
  std::uint8_t* to = appendUninitialised(count);
  std::memcpy(to, own ? data_ + offset : records, count * recordSize_);
}

void RecordList::truncate(std::size_t count) {
  if (count < count_) count_ = count;
}

void RecordList::clear() {
  if (borrowed_) {
    // The lent room stays ready for the records to come.
    count_ = 0;
    return;
  }
  growable::release(data_, mappedBytes_);
  data_ = nullptr;
  count_ = capacity_ = mappedBytes_ = 0;
}

RecordList RecordList::lendTail(std::size_t capacity) {
  // Room is made before the borrower gets its pointer, since a later growth could move the block.
  // The borrower receives all the room left, which can be more than capacity.
  reserve(count_ + capacity);
  RecordList borrower(recordSize_);
  borrower.data_ = data_ + count_ * recordSize_;
  borrower.capacity_ = capacity_ - count_;
  borrower.borrowed_ = true;
  return borrower;
}

bool RecordList::takeLent(RecordList& borrower) {
  // The borrower's block must still begin right where this list's records end; records appended
  // here since the loan break that.
  if (!borrower.borrowed_ || borrower.data_ != data_ + count_ * recordSize_) return false;
  count_ += borrower.count_;
  borrower.count_ = 0;
  borrower.capacity_ = 0;
  borrower.data_ = nullptr;
  borrower.borrowed_ = false;
  return true;
}
