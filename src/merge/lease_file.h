#pragma once

#include <cstdint>
#include <string>

#include "data_folder.h"
#include "folder_names.h"
#include "record_list.h"
#include "text.h"

// Verpaech.dat: the year-independent lease records of a data folder, 175-byte records that are
// carried through without being looked into. Found, and replaced, under its name in any case.
inline const char* const kLeaseFileName = "Verpaech.dat";

struct LeaseReadResult {
  std::string path;     // the file as found in the folder
  bool failed = false;  // something of that name is there but could not be read to its end
  Text error;           // the file layer's text
  // Bytes past the last whole record, which the list does not take.
  std::uint64_t cutOffBytes = 0;
};

// Appends the whole records of the folder's lease file (names: the folder's, as listed) to list;
// a missing file adds nothing, and a partial record at the end is left out and counted.
LeaseReadResult readLeaseFile(const DataFolder& folder, const FolderNames& names, RecordList& list);
