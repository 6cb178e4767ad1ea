#include "streamed_records.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "file_error.h"
#include "load_texts.h"
#include "record_edits.h"
#include "record_file.h"
#include "record_keys.h"
#include "text.h"

namespace {

// Whole blocks of both record sizes, starting on a page and large enough that the staged file
// takes them past the page cache; a smaller file gets a block of its own size, in whole pages.
constexpr std::size_t kBlock = 4 << 20;
constexpr std::size_t kAlign = 4096;
static_assert(kBlock % ArbeitLayout::Size == 0 && kBlock % FlurLayout::Size == 0);
static_assert(kAlign % ArbeitLayout::Size == 0 && kAlign % FlurLayout::Size == 0);

// One block of memory, reused for every record the save passes on.
class Block {
 public:
  Block(const ByteSink& out, std::uint64_t bytes)
      : size_(static_cast<std::size_t>(
            std::clamp<std::uint64_t>((bytes + kAlign - 1) / kAlign * kAlign, kAlign, kBlock))),
        data_(static_cast<std::uint8_t*>(::operator new (size_, std::align_val_t{kAlign}))),
        out_(out) {}
  ~Block() { ::operator delete (data_, std::align_val_t{kAlign}); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  std::uint8_t* free() { return data_ + fill_; }
  std::size_t room() const { return size_ - fill_; }
  void filled(std::size_t bytes) {
    fill_ += bytes;
    if (fill_ == size_) flush();
  }
  void flush() {
    if (fill_ > 0) out_(data_, fill_);
    fill_ = 0;
  }

 private:
  std::size_t size_;
  std::uint8_t* data_;
  std::size_t fill_ = 0;
  const ByteSink& out_;
};

// The edits of one piece, record by record in the file's order.
class PieceEdits {
 public:
  explicit PieceEdits(const StreamedPiece& piece) : piece_(piece) {}
  void edit(std::uint8_t* bytes) {
    if (piece_.recordSize == ArbeitLayout::Size)
      editArbeit(TArbeitRec(bytes));
    else
      editFlur(TFlurRec(bytes));
  }

 private:
  void editArbeit(TArbeitRec rec) {
    if (piece_.loadEdits) prepareArbeit(rec, folgewert_, first_);
    first_ = false;
    if (piece_.cleanPosten) cleanPosten(rec);
    if (piece_.shift != 0)
      rec.setSchlagIndex(static_cast<std::uint16_t>(rec.SchlagIndex() + piece_.shift));
  }
  void editFlur(TFlurRec rec) {
    if (piece_.loadEdits) cleanFlur(rec);
    if (piece_.shift != 0)
      rec.setSchlagIndex(static_cast<std::int16_t>(rec.SchlagIndex() + piece_.shift));
  }
  const StreamedPiece& piece_;
  std::array<std::uint8_t, ArbeitLayout::FolgewertSize> folgewert_{};
  bool first_ = true;
};

// A source that cannot be read on is named, with the reason, in place of the staged file.
template <class Read>
auto reading(const StreamedPiece& piece, Read read) {
  try {
    return read();
  } catch (const FileError& e) {
    throw FileError(unreadableText(piece.path, e.text()));
  }
}

void streamPiece(const StreamedPiece& piece, Block& block) {
  const std::size_t size = piece.recordSize;
  // Only a file the load read through is kept.
  if (!piece.file || !piece.file->contentUnchanged())
    throw FileError(sourceChangedText(piece.path));
  RecordReader& file = *piece.file;
  reading(piece, [&] { file.rewind(); });
  PieceEdits edits(piece);
  auto drop = piece.dropped.begin();
  std::uint64_t at = 0;
  while (at < piece.records) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.room() / size, piece.records - at));
    std::uint8_t* const from = block.free();
    if (reading(piece, [&] { return file.readMany(from, want); }) != want)
      throw FileError(sourceChangedText(piece.path));
    std::uint8_t* to = from;
    for (std::size_t i = 0; i < want; ++i, ++at) {
      std::uint8_t* rec = from + i * size;
      edits.edit(rec);
      while (drop != piece.dropped.end() && drop->second <= at) ++drop;
      if (drop != piece.dropped.end() && drop->first <= at) continue;
      if (to != rec) std::memmove(to, rec, size);
      to += size;
    }
    block.filled(static_cast<std::size_t>(to - from));
  }
  if (!file.contentUnchanged()) throw FileError(sourceChangedText(piece.path));
}

}  // namespace

std::uint64_t streamedBytes(const RecordList& held, const StreamedRecords& streamed) {
  std::uint64_t bytes = held.byteSize();
  for (const StreamedPiece& p : streamed.pieces) bytes += p.kept() * p.recordSize;
  return bytes;
}

void streamRecords(const RecordList& held, const StreamedRecords& streamed, const ByteSink& out) {
  Block block(out, streamedBytes(held, streamed));
  for (std::size_t done = 0; done < held.byteSize();) {
    const std::size_t n = std::min(block.room(), held.byteSize() - done);
    std::memcpy(block.free(), held.data() + done, n);
    block.filled(n);
    done += n;
  }
  // A file that gives no record is not read: what became of it since does not matter.
  for (const StreamedPiece& piece : streamed.pieces)
    if (piece.kept() > 0) streamPiece(piece, block);
  block.flush();
}
