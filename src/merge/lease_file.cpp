#include "lease_file.h"

#include <memory>

#include "file_error.h"
#include "file_services.h"
#include "record_file.h"

LeaseReadResult readLeaseFile(const std::string& dataPath, RecordList& list) {
  const std::string path = dataPath + kLeaseFileName;
  if (!nameExists(path)) return {};
  const std::size_t before = list.size();
  try {
    RecordReader file(path, kVerpaechRecSize);
    const auto whole = static_cast<std::size_t>(file.wholeRecords());
    list.reserve(before + whole);
    std::uint8_t* dst = list.appendUninitialised(whole);
    try {
      // A file that shrank since its length was taken must not leave unread records behind.
      list.truncate(before + file.readMany(dst, whole));
    } catch (...) {
      list.truncate(before + static_cast<std::size_t>(file.recordsDone()));
      throw;
    }
    file.close();
  } catch (const FileError& e) {
    return {true, e.what()};
  }
  return {};
}

void writeLeaseFile(const std::string& dataPath, const RecordList& list) {
  writeFileAtomically(dataPath + kLeaseFileName, list.data(), list.byteSize());
}
