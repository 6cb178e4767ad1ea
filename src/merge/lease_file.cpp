/*
 * Reads a folder's lease file into the caller's list and reports a file error in the result
 * instead of throwing it.
 */
#include "lease_file.h"

#include "file_error.h"
#include "file_services.h"
#include "record_file.h"
#include "whole_records.h"

LeaseReadResult readLeaseFile(const DataFolder& folder, const FolderNames& names,
                              RecordList& list) {
  LeaseReadResult result;
  // Set before the lookup, so that the result names a path even when find throws.
  result.path = folder.file(kLeaseFileName);
  try {
    result.path = folder.file(names.find(kLeaseFileName));
    if (!nameExists(result.path)) return result;
    RecordReader file(result.path, kVerpaechRecSize);
    appendWholeRecords(file, list);
    // With 175-byte records, a 360-byte file gives two records and 10 here.
    result.cutOffBytes = file.fileLength() % kVerpaechRecSize;
    file.close();
  } catch (const FileError& e) {
    result.failed = true;
    result.error = e.text();
  }
  return result;
}
