#pragma once

// Work and parcel-part records that stay in their source file until a save writes them: memory
// holds the file as the load read it and what the save does to each record on the way, not the
// records. A save reads them in blocks and writes them on into its staged file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content_sink.h"
#include "orphan_run.h"
#include "record_file.h"
#include "record_list.h"

struct PartAreas;

// The records of one source file that go into a saved file.
struct StreamedPiece {
  std::string path;  // native
  // The file as the load read it, kept open: what the checks saw is what the save takes, even
  // where the name has since been given to another file (a save of another run, or of the
  // corrections). A file written to since is not taken.
  std::shared_ptr<RecordReader> file;
  std::size_t recordSize = 0;
  // The load's edits (marker, Folgewert, parcel cleaning) are still to be made; false for a file
  // that a save of them wrote.
  bool loadEdits = true;
  std::uint64_t records = 0;  // the whole records the load took, from the file's start
  // The consistency check's clean-up of the item groups, on every work record.
  bool cleanPosten = false;
  // Added to every record's SchlagIndex.
  long shift = 0;
  // Records the checks removed: ranges of positions, ascending.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> dropped;

  // What the load found for the checks.
  std::vector<OrphanRun> orphans;
  long largestIndex = -65536;              // of all records; below any index when there are none
  std::shared_ptr<const PartAreas> areas;  // parcel parts, in a load that runs the checks

  std::uint64_t kept() const {
    std::uint64_t n = records;
    for (const auto& [from, to] : dropped) n -= to - from;
    return n;
  }
};

// The records of one year file that stay in their source files, in order.
class StreamedRecords {
 public:
  std::vector<StreamedPiece> pieces;

  bool empty() const { return count() == 0; }
  std::uint64_t count() const {
    std::uint64_t n = 0;
    for (const StreamedPiece& p : pieces) n += p.kept();
    return n;
  }
  // The parcel parts' areas gathered by the load, where the parts stayed in one file.
  const PartAreas* areas() const {
    return pieces.size() == 1 && pieces.front().areas ? pieces.front().areas.get() : nullptr;
  }
  void append(StreamedRecords&& more) {
    for (StreamedPiece& p : more.pieces) pieces.push_back(std::move(p));
    more.pieces.clear();
  }
  void clear() { pieces.clear(); }
};

// The bytes of a year file made of the records held in a list, then those of the pieces, each
// record edited on the way. Each source file is read as the load read it: one that changed since
// (or cannot be read) throws FileError naming it.
std::uint64_t streamedBytes(const RecordList& held, const StreamedRecords& streamed);
void streamRecords(const RecordList& held, const StreamedRecords& streamed, ContentSink& out);
