#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "file_error.h"
#include "file_services.h"

// Where a save puts the files of one data folder: the transaction that writes them, or a preview
// that only notes them.
class FolderWrites {
 public:
  virtual ~FolderWrites() = default;
  // New content for a file of the folder. Throws FileError; nothing of it stays then.
  virtual void stageFile(const std::string& name, const void* data, std::size_t size) = 0;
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
  void stageFile(const std::string& name, const void*, std::size_t size) override {
    steps_.push_back({Step::Kind::File, name, {}, size});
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

// Another program run holds the folder's lock.
class FolderLocked : public FileError {
 public:
  using FileError::FileError;
};

// Every write into a data folder, as one transaction, so that a failure or a killed process
// never leaves the folder mixed:
// - the folder is locked (a lock file inside it, held by the kernel, so that a killed run
//   releases it; removed again when the transaction ends);
// - every new file and every backup copy is written to a synced temporary file in the folder;
// - on commit a small journal naming the renames is written and synced, the renames are done
//   (copies first), the folder is synced and the journal removed.
// A transaction that finds a journal completes it before anything else; temporary files that no
// journal names are removed. Until the journal is written, a failure leaves every file of the
// folder as it was.
class FolderTransaction : public FolderWrites {
 public:
  // Locks the folder and tidies up after an interrupted run. Throws FolderLocked, or FileError.
  explicit FolderTransaction(std::string folder);
  ~FolderTransaction();
  FolderTransaction(const FolderTransaction&) = delete;
  FolderTransaction& operator=(const FolderTransaction&) = delete;

  const std::string& folder() const { return folder_; }
  // The files (names in the folder) whose backup copy an interrupted run's journal made, now
  // that the journal is complete.
  const std::vector<std::string>& backedUpByJournal() const { return backedUpByJournal_; }
  // Whether an interrupted run's journal was completed.
  bool completedJournal() const { return completedJournal_; }

  void stageFile(const std::string& name, const void* data, std::size_t size) override;
  void stageCopy(const std::string& name, const std::string& copyName) override;
  void stageRemoval(const std::string& name) override;

  // Throws FileError. failedName() then names the file that failed; journalWritten() tells
  // whether the transaction is already bound to complete (by the next transaction, if not by
  // this one).
  void commit();
  bool journalWritten() const { return journalWritten_; }
  const std::string& failedName() const { return failedName_; }

  static const char* const kLockName;
  static const char* const kJournalName;

 private:
  struct Step {
    std::string temp;      // name in the folder; empty for a removal
    std::string target;    // name in the folder
    std::string copyOf;    // for a copy: the file copied
    std::string identity;  // for a removal: the file meant, as device:inode
  };
  std::string path(const std::string& name) const { return pathIn(folder_, name); }
  void lock();
  void unlock() noexcept;
  void completeJournal();
  void removeStrayTemporaries();
  void checkTarget(const std::string& name, bool mustBeRegular) const;
  void writeJournal();
  // Does the renames and removals; true when any of them was still to do.
  bool apply(const std::vector<Step>& steps, bool recovering);

  std::string folder_;
  int lockFd_ = -1;
  std::vector<Step> steps_;
  std::vector<std::unique_ptr<TempFile>> temps_;
  std::vector<std::string> backedUpByJournal_;
  bool completedJournal_ = false;
  bool journalWritten_ = false;
  std::string failedName_;
};
