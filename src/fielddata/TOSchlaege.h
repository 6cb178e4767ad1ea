#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ULogging.h"
#include "field_data_state.h"
#include "folder_transaction.h"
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

// A file of a data folder that is there but could not be read whole (not merely its partial
// last record): a folder, FIFO or device of that name, no permission, an I/O error partway.
struct UnreadFile {
  std::string path;    // native
  std::string reason;  // the file layer's text (Windows-1252)
};

// How a save ended.
struct SaveOutcome {
  enum class End { Written, Locked, Failed };
  End end = End::Written;
  std::string failedFile;  // name in the folder of the file that could not be written
  std::string reason;      // the file layer's text (Windows-1252)
  // The failure came after the journal was written: the next run into the folder completes it.
  bool completesNextTime = false;
  // An interrupted earlier run's save into the folder was completed first.
  bool completedEarlierRun = false;
  // In a preview run: what the save would have done.
  std::vector<FolderPreview::Step> preview;
};

// The field, work and parcel-part records of one harvest year of one data folder.
class TOSchlaege {
 public:
  explicit TOSchlaege(StoreContext context) : ctx_(context) {}

  // Reads the year's three files from DataPath. 0: the field file was read (a partial last
  // record aside); 1: it is missing or could not be opened, read or closed. Files that are there
  // but could not be read are in UnreadFiles.
  std::int32_t LoadYear(std::uint16_t year);

  // Further files a caller puts into the same transaction as the year's files.
  using ExtraStaging = std::function<void(FolderWrites&)>;
  // Writes the year (Erntejahr) into DataPath as one transaction, with backups: either every
  // file is replaced or, before the commit, none. Tells a failure itself (box, log).
  SaveOutcome SaveYear(const ExtraStaging& extra = {});
  void SaveFlur(FolderWrites& tx);
  // Stages a copy of the file to its ".bak" name, once per program run. Throws StageFailure.
  void MakeBackup(const std::string& file, FolderWrites& tx);
  // Stages a whole new file into the transaction; throws StageFailure after logging
  // logPrefix + reason when logPrefix is set.
  void stageWrite(FolderWrites& tx, const std::string& name, const RecordList& list,
                  const std::string& logPrefix);

  SchlagRecordList SchlagList;
  ArbeitRecordList ArbeitList;
  FlurRecordList FlurList;
  bool SaveError = false;
  std::int32_t Erntejahr = 0;
  std::vector<UnreadFile> UnreadFiles;
  // False when any file ended in a read error, a partial last record included.
  bool ReadWhole = true;

 private:
  void CheckFlurAreas();
  bool CheckConsistency();

  enum class ReadOutcome { Read, OpenFailed, ReadFailed, CloseFailed };
  // onRecords(from) sees the records read, from position from on, before any read error is told.
  ReadOutcome readFile(RecordList& list, const std::string& name,
                       const std::function<void(std::size_t)>& onRecords = {});
  void stageYear(FolderWrites& tx);
  void cleanFlurRecords(std::size_t from);
  void inheritFolgewerte();
  void runChecks();
  // A save into DataPath that a killed run left unfinished is completed before anything is read.
  void completeInterruptedSave();
  bool noteCompletedJournal(const FolderTransaction& tx);

  std::uint16_t year() const { return static_cast<std::uint16_t>(Erntejahr); }

  StoreContext ctx_;
  std::set<std::string> stagedBackups_;  // files whose backup the current save has staged
};

// Thrown while staging at the first file that cannot be staged, after it has been logged.
struct StageFailure {
  std::string file;    // name in the folder
  std::string reason;  // Windows-1252
};
