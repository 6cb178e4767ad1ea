#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "records.h"

// An ordered list of records of one size, held back to back in one block of memory and reached
// by index. The block is sized once where the count is known (from a file's length) and grows
// geometrically otherwise; large blocks ask the system for huge pages and get all their pages at
// once.
class RecordList {
 public:
  explicit RecordList(std::size_t recordSize) : recordSize_(recordSize) {}
  ~RecordList();
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;
  RecordList(RecordList&& other) noexcept;
  RecordList& operator=(RecordList&& other) noexcept;

  std::size_t recordSize() const { return recordSize_; }
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::uint8_t* at(std::size_t i) { return data_ + i * recordSize_; }
  const std::uint8_t* at(std::size_t i) const { return data_ + i * recordSize_; }
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t byteSize() const { return count_ * recordSize_; }

  // Makes room for at least count records in all.
  void reserve(std::size_t count);
  // Appends count records of uninitialised bytes and returns the first of them.
  std::uint8_t* appendUninitialised(std::size_t count);
  // Appends a copy of all bytes of one record (one of this list's own too).
  void append(const std::uint8_t* record);
  // Appends copies of count consecutive records (this list's own too).
  void append(const std::uint8_t* records, std::size_t count);
  // Drops the records from position count on.
  void truncate(std::size_t count);
  // Removes every record and releases the block.
  void clear();
  // Lends the room behind this list's records (made large enough for capacity more records) to a
  // new, empty list, which fills it in place. While the loan lasts this list must not change.
  RecordList lendTail(std::size_t capacity);
  // Takes the records a list filled into the room lent to it as this list's own, without a
  // copy, and leaves the borrower empty. False (and nothing changes) when the borrower has
  // since moved to memory of its own.
  bool takeLent(RecordList& borrower);

  // Removes the records at the positions for which remove(i) is true, keeping the order of the
  // rest; one pass.
  template <class Remove>
  std::size_t removeWhere(Remove remove);

 private:
  void grow(std::size_t minCount);
  std::size_t recordSize_;
  std::uint8_t* data_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;     // records
  std::size_t mappedBytes_ = 0;  // 0 for a borrowed block, which is not this list's to free
  bool borrowed_ = false;
};

template <class Remove>
std::size_t RecordList::removeWhere(Remove remove) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (remove(i)) continue;
    if (kept != i) __builtin_memmove(at(kept), at(i), recordSize_);
    ++kept;
  }
  const std::size_t removed = count_ - kept;
  count_ = kept;
  return removed;
}

// A RecordList whose records are seen through one view type.
template <template <class> class View>
class TypedRecordList : public RecordList {
 public:
  using Rec = View<std::uint8_t*>;
  using ConstRec = View<const std::uint8_t*>;
  TypedRecordList() : RecordList(Rec::Size) {}
  explicit TypedRecordList(RecordList&& list) : RecordList(std::move(list)) {}
  Rec operator[](std::size_t i) { return Rec(at(i)); }
  ConstRec operator[](std::size_t i) const { return ConstRec(at(i)); }
};

using SchlagRecordList = TypedRecordList<SchlagRecView>;
using ArbeitRecordList = TypedRecordList<ArbeitRecView>;
using FlurRecordList = TypedRecordList<FlurRecView>;
