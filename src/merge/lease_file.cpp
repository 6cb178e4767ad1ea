#include "lease_file.h"

#include "file_error.h"
#include "file_services.h"
#include "record_file.h"
#include "whole_records.h"

LeaseReadResult readLeaseFile(const std::string& dataPath, RecordList& list) {
  const std::string path = dataPath + kLeaseFileName;
  if (!nameExists(path)) return {};
  try {
    RecordReader file(path, kVerpaechRecSize);
    appendWholeRecords(file, list);
    file.close();
  } catch (const FileError& e) {
    return {true, e.text()};
  }
  return {};
}

void writeLeaseFile(const std::string& dataPath, const RecordList& list) {
  writeFileAtomically(dataPath + kLeaseFileName, list.data(), list.byteSize());
}
