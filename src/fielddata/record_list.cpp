#include "record_list.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE \
  23  // Linux 5.14; an older kernel refuses it and pages come on first use
#endif

namespace {
constexpr std::size_t kHugePage = 2u << 20;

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
  const std::size_t bytes = roundUp(count * recordSize_ == 0 ? 1 : count * recordSize_, 4096);
  const std::size_t inPlace = borrowed_ ? 0 : mappedBytes_;  // bytes whose pages exist already
  void* p;
  if (borrowed_ || data_ == nullptr) {
    p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  } else {
    p = ::mremap(data_, mappedBytes_, bytes, MREMAP_MAYMOVE);
  }
  if (p == MAP_FAILED) throw std::bad_alloc();
  if (bytes >= kHugePage) {
    // A large block asks for huge pages, and has the kernel provide all its new pages in one
    // go: filling it page by page would take a page fault on every page, and in a virtual
    // machine each fault costs far more than the page itself.
    ::madvise(p, bytes, MADV_HUGEPAGE);
    ::madvise(static_cast<std::uint8_t*>(p) + inPlace, bytes - inPlace, MADV_POPULATE_WRITE);
  }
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
  std::memcpy(appendUninitialised(1), record, recordSize_);
}

void RecordList::append(const std::uint8_t* records, std::size_t count) {
  if (count == 0) return;
  std::memcpy(appendUninitialised(count), records, count * recordSize_);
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
  if (data_ != nullptr) ::munmap(data_, mappedBytes_);
  data_ = nullptr;
  count_ = capacity_ = mappedBytes_ = 0;
}

RecordList RecordList::lendTail(std::size_t capacity) {
  reserve(count_ + capacity);
  RecordList borrower(recordSize_);
  borrower.data_ = data_ + count_ * recordSize_;
  borrower.capacity_ = capacity_ - count_;
  borrower.borrowed_ = true;
  return borrower;
}

bool RecordList::takeLent(RecordList& borrower) {
  if (!borrower.borrowed_ || borrower.data_ != data_ + count_ * recordSize_) return false;
  count_ += borrower.count_;
  borrower.count_ = 0;
  borrower.capacity_ = 0;
  borrower.data_ = nullptr;
  borrower.borrowed_ = false;
  return true;
}
