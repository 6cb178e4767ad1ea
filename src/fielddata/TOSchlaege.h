#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ULogging.h"
#include "field_data_state.h"
#include "interaction.h"
#include "record_list.h"
#include "regional.h"

// What a store needs of the program run around it.
struct StoreContext {
  FieldDataState& state;
  ULogging& log;
  Interaction& ui;
  char decimalSeparator = '.';  // of the user's regional settings, for the load log
};

// The field, work and parcel-part records of one harvest year of one data folder.
class TOSchlaege {
 public:
  explicit TOSchlaege(StoreContext context) : ctx_(context) {}

  // Reads the year's three files from DataPath. 0: the field file was opened and read (perhaps
  // only in part); 1: it is missing or could not be opened or closed.
  std::int32_t LoadYear(std::uint16_t year);
  // Writes the year (Erntejahr) into DataPath, with backups. false: the field file could not be
  // written. The names of all files that could not be written are in SaveFailures.
  bool SaveYear();
  void SaveFlur();
  void MakeBackup(const std::string& file);

  SchlagRecordList SchlagList;
  ArbeitRecordList ArbeitList;
  FlurRecordList FlurList;
  bool SaveError = false;
  std::int32_t Erntejahr = 0;
  // File names (without folder) that the last SaveYear failed to write.
  std::vector<std::string> SaveFailures;

 private:
  void CheckFlurAreas();
  bool CheckConsistency();

  // Reads all records of one file into list; reports a failed read. false when the file could
  // not be opened or closed (logged as such).
  enum class ReadOutcome { Read, OpenFailed, CloseFailed };
  ReadOutcome readFile(RecordList& list, const std::string& name);
  bool writeFile(const RecordList& list, const std::string& name, const std::string& errorPrefix);
  void cleanFlurRecords(std::size_t from);
  void inheritFolgewerte();

  std::uint16_t year() const { return static_cast<std::uint16_t>(Erntejahr); }

  StoreContext ctx_;
};
