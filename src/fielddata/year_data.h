#pragma once

#include <cstdint>
#include <string>

#include "harvest_year.h"
#include "record_list.h"
#include "text.h"

// The field, work and parcel-part records of one harvest year of one data folder: plain data,
// filled by a load or by the merge, checked, saved.
struct YearData {
  SchlagRecordList SchlagList;
  ArbeitRecordList ArbeitList;
  FlurRecordList FlurList;
  HarvestYear Erntejahr = 0;  // the year the records belong to and are saved under

  void clearLists() {
    SchlagList.clear();
    ArbeitList.clear();
    FlurList.clear();
  }
};

// A file of a data folder that is there but could not be read whole (not merely its partial
// last record): a folder, FIFO or device of that name, no permission, an I/O error partway.
struct UnreadFile {
  std::string path;  // native
  Text reason;       // the file layer's text
};
