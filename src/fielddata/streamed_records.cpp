#include "streamed_records.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "file_error.h"
#include "load_texts.h"
#include "record_edits.h"
#include "record_file.h"
#include "record_keys.h"
#include "text.h"

namespace {

// A block of any size the sink lends holds whole records.
static_assert(ContentSink::kPageBytes % ArbeitLayout::Size == 0 &&
              ContentSink::kPageBytes % FlurLayout::Size == 0);

// The block the sink lends, filled with whole records.
class Block {
 public:
  explicit Block(ContentSink& out) : out_(out) {}
  std::uint8_t* free() { return out_.block() + fill_; }
  std::size_t room() const { return out_.blockSize() - fill_; }
  void filled(std::size_t bytes) {
    fill_ += bytes;
    if (fill_ == out_.blockSize()) flush();
  }
  void flush() {
    if (fill_ > 0) out_.put(fill_);
    fill_ = 0;
  }

 private:
  ContentSink& out_;
  std::size_t fill_ = 0;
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
  // The stamps cannot tell a rewrite of the same size within one tick of the clock; the bytes
  // can: what is saved is what the checks saw, or nothing.
  if (!file.contentUnchanged() || !file.readAsFirstTime())
    throw FileError(sourceChangedText(piece.path));
}

}  // namespace

std::uint64_t streamedBytes(const RecordList& held, const StreamedRecords& streamed) {
  std::uint64_t bytes = held.byteSize();
  for (const StreamedPiece& p : streamed.pieces) bytes += p.kept() * p.recordSize;
  return bytes;
}

void streamRecords(const RecordList& held, const StreamedRecords& streamed, ContentSink& out) {
  Block block(out);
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
