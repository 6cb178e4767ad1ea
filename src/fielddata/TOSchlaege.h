#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ULogging.h"
#include "data_folder.h"
#include "field_data_state.h"
#include "interaction.h"
#include "year_data.h"
#include "year_load.h"
#include "year_save.h"

// What a store needs of the program run around it.
struct StoreContext {
  FieldDataState& state;
  ULogging& log;
  Interaction& ui;
  char decimalSeparator = '.';  // of the user's regional settings, for the load log
};

// What the last LoadYear read, could not read, and saved of its corrections.
struct LoadOutcome : YearLoad {
  // The load's checks showed a finding (a box), and removed records.
  bool found = false;
  bool corrected = false;
  // The answer to saving the corrections at once; none when it was not asked (nothing
  // corrected, or a file ended in a partial record that a save would lose).
  std::optional<BoxResult> saveAnswer;
  // The user had them saved: how that save ended (none in a preview, which saves nothing).
  std::optional<SaveOutcome> correctionsSaved;
  // An interrupted run's save into the folder, settled before the folder was read.
  EarlierSave earlierRun;
  // Another run was writing the folder and did not finish in time: nothing was read.
  bool lockedOut = false;

  // Why nothing of the folder can be used although it may hold the year: another run held it,
  // or a file of it could not be read (the first one). folder: as the user named it.
  std::optional<Text> refusal(const std::string& folder) const;
};

// A year of one data folder as the program run uses it: the records (data), loaded with the
// load-time checks and the user's questions, saved with the boxes that tell a failure, under
// the busy cursor. The reading, checking and writing themselves are the functions of
// year_load.h, year_checks.h and year_save.h.
class TOSchlaege {
 public:
  TOSchlaege(StoreContext context, DataFolder folder) : ctx_(context), folder_(std::move(folder)) {}

  // The folder the store reads and writes.
  const DataFolder& folder() const { return folder_; }
  // Loads leave the work and parcel-part records in their files (see YearData): the memory a
  // load takes is that of the field records, whatever the size of the others.
  void streamRecordFiles() { streamed_ = true; }
  // The store only reads its folder (a merge's source): an interrupted save in a folder of
  // someone else is left to them.
  void onlyReads() { use_ = FolderUse::Reading; }

  // Reads the year's three files from the store's folder, holding the folder still meanwhile (no
  // run of ours writes it; whileHeld reads further files of the folder in the same state); the
  // first load of a program run that reads every file runs the checks. 0: the field file was read
  // (a partial last record aside); 1: it is missing or could not be opened, read or closed.
  // lastLoad() tells the rest.
  std::int32_t LoadYear(HarvestYear year, const std::function<void()>& whileHeld = {});
  const LoadOutcome& lastLoad() const { return lastLoad_; }

  // Writes the year (data.Erntejahr) into the store's folder as one transaction, with backups, and
  // tells a failure (box, log). occasion: what the folder's history says replaced the files;
  // limits: for files the save makes new.
  SaveOutcome SaveYear(SaveOccasion occasion, const ExtraStaging& extra = {},
                       const NewFileLimits& limits = {});
  // Stages a copy of the file to its ".bak" name, once per program run, into a save's staging
  // (for the extra files of a save). Throws StageFailure.
  void MakeBackup(const std::string& file, SaveStaging& staging) { staging.backup(file); }

  YearData data;

 private:
  void runChecks();
  void tellSaveFailure(const SaveOutcome& out);
  // Opens a file of this folder that a save let go again: the saved one where the save replaced
  // it, else the one read (read: its stamp then), if it still is.
  void takeUpAgain(StreamedPiece& piece, const FileStamp& read, bool replaced);

  StoreContext ctx_;
  DataFolder folder_;
  LoadOutcome lastLoad_;
  bool streamed_ = false;
  FolderUse use_ = FolderUse::Writing;
};
