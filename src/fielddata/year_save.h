#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ULogging.h"
#include "data_folder.h"
#include "field_data_state.h"
#include "folder_names.h"
#include "folder_transaction.h"
#include "year_data.h"
#include "year_load.h"

// How a save ended.
struct SaveOutcome {
  enum class End { Written, Locked, Failed };
  End end = End::Written;
  std::string failedFile;  // name in the folder of the file that could not be written
  Text reason;             // the file layer's text (Locked: the lock's)
  // The failure came after the journal was written: the next run into the folder completes it.
  bool completesNextTime = false;
  // The save failed at the backup of this file (native path).
  std::string backupFailedFor{};
  // What became of an interrupted earlier run's save into the folder, settled first.
  EarlierSave earlierRun{};
  // The generation of the folder's history that keeps what the save replaced ("" when none).
  std::string historyGeneration{};
  // Saved files that did not take all of the access list or attributes of what they replaced,
  // each a line naming the file and what was lost.
  std::vector<Text> accessNotes{};
  // In a preview run: what the save would have done.
  std::vector<FolderPreview::Step> preview{};
};

// Thrown while staging at the first file that cannot be staged, after it has been logged.
struct StageFailure {
  std::string file;  // name in the folder
  Text reason;
  bool backup = false;  // the file's backup could not be staged
};

// The permission bits that new files of a save may have at most, by their names in the folder
// (a file made from private files stays private); a name not listed gets the usual bits.
using NewFileLimits = std::map<std::string, mode_t>;

// The staging of one save into the data folder of a program run: new files, removals and the
// backups, each file's backup once per program run. A file is replaced under the name it has in
// the folder, in whatever case (names: the folder's, listed under the save's lock).
class SaveStaging {
 public:
  SaveStaging(FolderWrites& tx, const DataFolder& folder, const FolderNames& names,
              FieldDataState& state, ULogging& log, NewFileLimits limits = {})
      : tx_(tx),
        folder_(folder),
        names_(names),
        state_(state),
        log_(log),
        limits_(std::move(limits)) {}

  // The name under which the folder holds the file, or the name asked for a file not there yet.
  // Throws StageFailure, after logging it, where more names differ from it only in case.
  std::string nameOf(const std::string& name) const;
  // Stages a copy of the file (native path) to its ".bak" name, in the case of a backup already
  // there or else of the file's own name. Throws StageFailure.
  void backup(const std::string& file);
  // Stages a whole new file; throws StageFailure after logging logPrefix + reason when
  // logPrefix is set.
  void write(const std::string& name, const RecordList& list, const Text& logPrefix);
  // The same for a year file of a list's records, then a stream's, which pass from their source
  // files in blocks.
  void write(const std::string& name, const RecordList& list, const StreamedRecords& stream,
             const Text& logPrefix);
  void remove(const std::string& name) { tx_.stageRemoval(name); }
  // Names in the folder of the files whose backup this save staged.
  const std::set<std::string>& backups() const { return backups_; }
  // Names of the files this save replaces whose backup an earlier save of the run made.
  const std::set<std::string>& copiedBefore() const { return copiedBefore_; }

 private:
  // The permission bits a new file of that name may have at most.
  mode_t limitFor(const std::string& name) const;
  FolderWrites& tx_;
  const DataFolder& folder_;
  const FolderNames& names_;
  FieldDataState& state_;
  ULogging& log_;
  NewFileLimits limits_;
  std::set<std::string> backups_;
  std::set<std::string> copiedBefore_;
};

// Further files a caller puts into the same transaction as the year's files.
using ExtraStaging = std::function<void(SaveStaging&)>;

// Writes the year (under Erntejahr) into the data folder as one transaction, with
// backups: either every file is replaced or, before the commit, none. In a preview run it only
// lists what it would do. Logs what it does; telling the user is the caller's.
// seen: the files as a load read them; the save then replaces them only as they were read.
// occasion: what the folder's history says replaced the files.
SaveOutcome saveYearFiles(const YearData& data, const DataFolder& folder, FieldDataState& state,
                          ULogging& log, SaveOccasion occasion, const ExtraStaging& extra = {},
                          const ReadStamps* seen = nullptr, const NewFileLimits& limits = {});

// How a folder was found before it was read.
struct SettledFolder {
  EarlierSave earlierRun;
  // The folder is left half-saved by an interrupted run and cannot be settled now: the file
  // that stands in the way, and why.
  std::optional<UnreadFile> blocked;
};
// What a run does with a folder: it may write it, or it only reads it (a merge's source, the
// listing of its history).
enum class FolderUse { Writing, Reading };
// A save into the data folder that a killed run left unfinished is settled (completed, or
// taken back where files changed since), so that what is read next is not half old and half
// new. A run that only reads a folder it does not own leaves the save to those who may write
// it: the folder is blocked then, naming who completes it.
SettledFolder settleInterruptedSave(const DataFolder& folder, FieldDataState& state, ULogging& log,
                                    FolderUse use = FolderUse::Writing);
// The protocol's lines for an earlier run's save settled in a folder (where: "im Zielordner",
// "in Quelle 1", ...).
std::vector<Text> earlierSaveLines(const EarlierSave& earlier, const Text& where);
