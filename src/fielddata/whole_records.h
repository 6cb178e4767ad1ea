#pragma once

#include "record_file.h"
#include "record_list.h"

// Appends every whole record of an open file to list, read in large blocks straight into the
// list. A read that fails partway throws FileError with the records delivered before the
// failure kept in the list; a file that shrank since its length was taken leaves no unread room.
void appendWholeRecords(RecordReader& file, RecordList& list);
