/*
 * Extends the list by the file's whole-record count, reads into that room, then cuts the list back
 * to what arrived.
 */
#include "whole_records.h"

#include "file_error.h"

void appendWholeRecords(RecordReader& file, RecordList& list) {
  const std::size_t before = list.size();
  const auto whole = static_cast<std::size_t>(file.wholeRecords());
  list.reserve(before + whole);
  std::uint8_t* dst = list.appendUninitialised(whole);
  try {
    list.truncate(before + file.readMany(dst, whole));
  } catch (const FileError&) {
    // With 10 records held before and 3 of 5 read, the list ends at 13.
    list.truncate(before + static_cast<std::size_t>(file.recordsDone()));
    throw;
  }
}
