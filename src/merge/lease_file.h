#pragma once

#include <string>

#include "record_list.h"
#include "text.h"

// Verpaech.dat: the year-independent lease records of a data folder, 175-byte records that are
// carried through without being looked into.
inline const char* const kLeaseFileName = "Verpaech.dat";

struct LeaseReadResult {
  bool failed = false;  // something of that name is there but could not be read to its end
  Text error;           // the file layer's text
};

// Appends the whole records of folderPath + "Verpaech.dat" to list; a missing file adds
// nothing, and a partial record at the end is dropped without a word.
LeaseReadResult readLeaseFile(const std::string& dataPath, RecordList& list);
// Replaces dataPath + "Verpaech.dat" atomically with the records of list; throws FileError.
void writeLeaseFile(const std::string& dataPath, const RecordList& list);
