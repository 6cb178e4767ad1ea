#pragma once

#include <cstdint>
#include <string>

#include "harvest_year.h"
#include "record_list.h"
#include "streamed_records.h"
#include "text.h"

// The field, work and parcel-part records of one harvest year of one data folder: plain data,
// filled by a load or by the merge, checked, saved. The field records are held in memory; the
// work and parcel-part records are held in their lists, or stay in their source files (the
// streams) and pass on from there when the year is saved: a year file is its list's records,
// then its stream's.
struct YearData {
  SchlagRecordList SchlagList;
  ArbeitRecordList ArbeitList;
  FlurRecordList FlurList;
  StreamedRecords ArbeitStream;
  StreamedRecords FlurStream;
  HarvestYear Erntejahr = 0;  // the year the records belong to and are saved under

  std::uint64_t arbeitCount() const { return ArbeitList.size() + ArbeitStream.count(); }
  std::uint64_t flurCount() const { return FlurList.size() + FlurStream.count(); }
  void clearLists() {
    SchlagList.clear();
    ArbeitList.clear();
    FlurList.clear();
    ArbeitStream.clear();
    FlurStream.clear();
  }
};

// A file of a data folder that is there but could not be read whole (not merely its partial
// last record): a folder, FIFO or device of that name, no permission, an I/O error partway.
struct UnreadFile {
  std::string path;  // native
  Text reason;       // the file layer's text
};
