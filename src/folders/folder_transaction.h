#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <optional>
#include <utility>

#include "content_sink.h"
#include "file_error.h"
#include "file_services.h"
#include "folder_history.h"
#include "folder_journal.h"
#include "folder_lock.h"
#include "temp_file.h"

struct FolderFacts;
#include "text.h"

// Where a save puts the files of one data folder: the transaction that writes them, or a preview
// that only notes them.
class FolderWrites {
 public:
  virtual ~FolderWrites() = default;
  // New content for a file of the folder. A file it replaces lends it its owner, group and
  // permission bits; a new file gets no bits beyond newFileLimit (see TempFile). Throws
  // FileError; nothing of it stays then.
  virtual void stageFile(const std::string& name, const void* data, std::size_t size,
                         mode_t newFileLimit) = 0;
  // The same for content that write(out) hands over block by block, size bytes in all.
  using ContentWriter = std::function<void(ContentSink& out)>;
  virtual void stageContent(const std::string& name, std::uint64_t size, const ContentWriter& write,
                            mode_t newFileLimit) = 0;
  // A copy of the regular file `name` under `copyName`, as it is now.
  virtual void stageCopy(const std::string& name, const std::string& copyName) = 0;
  // Removes a file of the folder on commit.
  virtual void stageRemoval(const std::string& name) = 0;
};

// What a save would do, without doing it.
class FolderPreview : public FolderWrites {
 public:
  struct Step {
    enum class Kind { File, Copy, Removal };
    Kind kind;
    std::string name;      // in the folder; for a copy, the file copied
    std::string copyName;  // for a copy
    std::size_t bytes;     // for a file
  };
  explicit FolderPreview(std::string folder) : folder_(std::move(folder)) {}
  void stageFile(const std::string& name, const void*, std::size_t size, mode_t) override {
    steps_.push_back({Step::Kind::File, name, {}, size});
  }
  void stageContent(const std::string& name, std::uint64_t size, const ContentWriter&,
                    mode_t) override {
    steps_.push_back({Step::Kind::File, name, {}, static_cast<std::size_t>(size)});
  }
  void stageCopy(const std::string& name, const std::string& copyName) override {
    steps_.push_back({Step::Kind::Copy, name, copyName, 0});
  }
  void stageRemoval(const std::string& name) override {
    steps_.push_back({Step::Kind::Removal, name, {}, 0});
  }
  const std::string& folder() const { return folder_; }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::string folder_;
  std::vector<Step> steps_;
};

// A folder that an interrupted save left half-done and that cannot be settled now: file names
// the file that stands in the way.
class FolderHalfSaved : public FolderFileError {
 public:
  using FolderFileError::FolderFileError;
};

// What became of an interrupted run's save that a transaction found.
struct EarlierSave {
  enum class End { None, Completed, RolledBack };
  End end = End::None;
  // Rolled back: the files that were changed after the interruption, by someone else, and stay
  // as they are.
  std::vector<std::string> changedSince;
  // Completed: the files whose backup copy the interrupted run made.
  std::vector<std::string> backedUp;
};

// Every write into a data folder, as one transaction, so that neither a failure, a killed
// process nor company in the folder leaves it mixed:
// - the folder is locked exclusively (FolderLock);
// - every new file and every backup copy is written to a synced temporary file in the folder;
// - on commit every name to be replaced or removed is checked to be replaceable and gets a
//   second name of ours (a hard link, or a copy where the file system has none), a journal
//   naming the renames and what each replaced file was is written and synced, the renames are
//   done (copies first), the folder is synced, the second names go into the generation of the
//   folder's history (FolderHistory) begun before the journal, which is finished and the oldest
//   pruned, and only then the journal is removed.
// Until the journal is written, a failure leaves every file of the folder as it was. A rename
// that fails after it is tried again for a while; then the old state is put back.
// A transaction that finds a journal completes it only where no file changed since; otherwise it
// puts the old state back where it can and leaves every changed file alone. A journal, or what it
// names, that is a link or was made by someone whose work this run may not carry on (see
// trustOf) is left alone and refuses the transaction. Temporary files of ours that no journal
// names are removed; nobody else's.
class FolderTransaction : public FolderWrites {
 public:
  // Locks the folder and settles an interrupted run. Throws FolderLocked, FolderHalfSaved or
  // FileError.
  explicit FolderTransaction(std::string folder);
  ~FolderTransaction();
  FolderTransaction(const FolderTransaction&) = delete;
  FolderTransaction& operator=(const FolderTransaction&) = delete;

  const std::string& folder() const { return folder_; }
  const EarlierSave& earlierSave() const { return earlier_; }

  void stageFile(const std::string& name, const void* data, std::size_t size,
                 mode_t newFileLimit) override;
  void stageContent(const std::string& name, std::uint64_t size, const ContentWriter& write,
                    mode_t newFileLimit) override;
  void stageCopy(const std::string& name, const std::string& copyName) override;
  void stageRemoval(const std::string& name) override;
  // New content for a file of the folder: a copy of the regular file `from` (any path), opened
  // as `in` and read from its start. A file it replaces lends it its owner, group, permission
  // bits and extended access, as a staged file takes them; a new file takes those of `from`.
  void stageFileCopy(const OpenedInput& in, const std::string& from, const std::string& name);
  // The commit fails, with nothing changed, unless the file is still as it was seen then.
  void expectUnchanged(const std::string& name, const std::optional<FileStamp>& seen);
  // The files the commit replaces or removes are kept as a generation of the folder's history.
  void keepHistory(const HistoryNote& note) { note_ = note; }

  // Throws FileError. failedName() then names the file that failed; journalWritten() tells
  // whether the folder is left half-saved for the next transaction to settle.
  void commit();
  bool journalWritten() const { return journalWritten_; }
  const std::string& failedName() const { return failedName_; }
  // After a commit: the history generation that keeps what it replaced ("" when the save kept
  // no history).
  const std::string& historyGeneration() const { return sealed_; }

  // The staged files that could not take all of the access list or attributes of the file they
  // replace, by name, with what was lost (see TempFile::accessNote).
  const std::vector<std::pair<std::string, Text>>& accessNotes() const { return accessNotes_; }

  static const char* const kJournalName;

 private:
  // backupOf: the file a backup copies ("" for any other file).
  void noteAccess(const std::string& name, const TempFile& temp, const std::string& backupOf = {});
  std::string path(const std::string& name) const { return pathIn(folder_, name); }
  void settleEarlierSave();
  // Throws FolderHalfSaved where the journal would have this run act on something that is not
  // the folder's to use (see trustOf).
  void checkEarlierSave(const Journal& journal, const FolderFacts& facts) const;
  void removeStrayTemporaries();
  // Removes a leftover of a killed run, noting where that moved a data file's change time.
  void removeLeftover(const std::string& name);
  // Whether a file read as `seen` is `now` only by what removing leftovers did to it.
  bool movedByTidying(const std::optional<FileStamp>& seen,
                      const std::optional<FileStamp>& now) const;
  void checkTarget(const std::string& name, bool mustBeRegular) const;
  // Stages a copy of the regular file `from` under `name`.
  void stageCopied(const std::string& from, const std::string& name, JournalStep::Kind kind,
                   const std::string& copyOf);
  JournalStep copied(const std::string& from, const std::string& name, JournalStep::Kind kind,
                     const std::string& copyOf);
  // A copy of the open input under `name` taking its access from the file `accessFrom`.
  JournalStep copiedFrom(const OpenedInput& in, const std::string& accessFrom,
                         const std::string& name, JournalStep::Kind kind,
                         const std::string& copyOf);
  // The backup copies staged to be made at the commit.
  void makeBackups();
  // The content hash of a regular file (no link), taken once per file; "" where it cannot be.
  std::string hashOf(const std::string& file);
  // The hash a save of ours recorded for the file it made, where the file is as it was then.
  std::optional<std::string> recordedHash(const FileStamp& now);
  // A file of the history that holds the bytes of the regular file `file`; "" for none.
  std::string keptAlready(const std::string& file);
  void checkExpectations();
  void prepareReplacements();
  void beginHistory();
  void writeJournal();
  // Renames what is staged and removes what is to go; pendingFound_ tells whether anything was
  // still to do.
  void renameSteps(const std::vector<JournalStep>& steps, bool recovering);
  // Puts the old state back, except for the steps to leave; false (failedName_, failedReason_)
  // when that cannot be done, and the journal stays.
  bool rollBack(const std::vector<JournalStep>& steps, const std::vector<bool>& leave);
  // Ends a transaction whose journal is no longer needed; done: it was carried out (the old
  // files go into the history), not taken back.
  void finish(const std::vector<JournalStep>& steps, bool done);
  void keepInHistory(const std::vector<JournalStep>& steps, bool done);
  std::map<std::string, FileStamp> madeStamps(const std::vector<JournalStep>& steps) const;

  std::string folder_;
  FolderLock lock_;
  std::vector<JournalStep> steps_;
  std::vector<std::unique_ptr<TempFile>> temps_;
  std::vector<std::pair<std::string, std::optional<FileStamp>>> expected_;
  // Each change time our removal of leftovers moved: the stamp before it and after it.
  std::vector<std::pair<FileStamp, FileStamp>> movedByTidying_;
  EarlierSave earlier_;
  std::optional<HistoryNote> note_;
  std::string generation_;  // the journal's, while the commit or its completion runs
  std::string sealed_;
  bool journalWritten_ = false;
  bool pendingFound_ = false;
  std::string failedName_;
  Text failedReason_;
  std::vector<std::pair<std::string, Text>> accessNotes_;
  // The steps of backups to be made at the commit.
  std::vector<std::size_t> backups_;
  // By a file's identity (device, inode): its content hash, and the file of the history that
  // holds the same bytes ("" for none); the history's generations as the commit found them.
  using Identity = std::pair<std::uint64_t, std::uint64_t>;
  std::map<Identity, std::string> hashes_;
  std::map<Identity, std::string> keptAs_;
  std::optional<std::vector<HistoryGeneration>> known_;
  // The hash of each file staged whole from memory, by its name.
  std::map<std::string, std::string> stagedHashes_;
  const std::vector<HistoryGeneration>& knownGenerations();
};
