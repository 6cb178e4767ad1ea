#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ULogging.h"
#include "data_folder.h"
#include "file_services.h"
#include "folder_names.h"
#include "year_data.h"

// The year files by their names in the folder, as a load read them (none: not there).
using ReadStamps = std::map<std::string, std::optional<FileStamp>>;

// A file that ends in part of a record: the bytes past its last whole record, which no list
// takes.
struct CutOffTail {
  std::string path;
  std::uint64_t bytes = 0;
  std::size_t recordSize = 0;
};

// What a load read and what it could not.
struct YearLoad {
  // The field file was opened, read and closed (a partial last record aside): the year is there.
  bool fieldFileRead = false;
  // Files that are there but could not be read; the checks wait for a load without any.
  std::vector<UnreadFile> unreadFiles;
  // False when any file ended in a read error, a partial last record included.
  bool readWhole = true;
  // The files that ended in part of a record, read up to their last whole one.
  std::vector<CutOffTail> cutOff;
  // Each year file by its name in the folder, as it was read (none: it was not there), so that
  // a save of corrections can make sure it replaces what was read.
  ReadStamps seen;
  // The folder's names as the load found them, for further files read in the same state.
  FolderNames names;
};

// Where a load reads from and what it writes its lines with.
struct LoadSource {
  const DataFolder& folder;
  ULogging& log;
  char decimalSeparator = '.';  // of the user's regional settings, for the parcel lines
  // The work and parcel-part records stay in their files (the year's streams), looked at as they
  // are read; otherwise they are held in the lists.
  bool streamed = false;
  // A streamed load gathers the parcel parts' areas for the parcel check.
  bool gatherAreas = false;
};

// Called with a file's name in the folder when its reading ends early, before the line that
// logs the reason: the place where a front end tells the user.
using ReadErrorNotice = std::function<void(const std::string& name)>;

// Empties the lists and reads the year's three files of the source into them, each found by its
// name in any case (FolderNames), from one listing of the folder: field records
// get the year and an operational number, work records lose their marker and inherit their
// Folgewert, parcel parts are cleaned. Erntejahr becomes the year once the field file is open.
// A streamed load reads the work and parcel files through in blocks and leaves their records
// there, with these edits still to be made as they pass on (see StreamedPiece).
YearLoad loadYearFiles(YearData& data, HarvestYear year, const LoadSource& source,
                       const ReadErrorNotice& notice = {});
