#pragma once

#include "file_services.h"
#include "hash_aside.h"
#include "temp_file.h"

// Copies an open input, from its start to its length at the open, into a staged file: a clone
// sharing its blocks where the file system offers one (nothing is read then, and false comes
// back), otherwise read and written block by block. Where hash is given, every block read is
// hashed on another core while the next one is read. Throws FileError.
bool copyContent(const OpenedInput& in, TempFile& out, HashAside* hash);
