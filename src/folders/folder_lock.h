#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "file_error.h"

// The text that tells the user a folder is held by another run: made here only.
Text folderLockedText(const std::string& folder);
// Every user who may write the folder must be able to use its lock file and journal, whatever
// the umask of the run that made them: their bits are the folder's, less the right to run them.
mode_t sharedFileBits(const std::string& folder);
// A lock file or journal of the folder that we may not use: the reason, the file's owner (where
// the system keeps owners) and what to do.
Text othersLockText(const std::string& path, const Text& reason);
Text othersJournalText(const std::string& path, const Text& reason);

// A failure at one of the folder's own files (its lock file, its journal): file names it in the
// folder, so that the user is not sent to a data file that is not at fault.
class FolderFileError : public FileError {
 public:
  FolderFileError(std::string file, Text reason)
      : FileError(std::move(reason)), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// Another program run holds the folder's lock; its text is folderLockedText's.
class FolderLocked : public FileError {
 public:
  explicit FolderLocked(const std::string& folder) : FileError(folderLockedText(folder)) {}
};

// The lock of a data folder, on a lock file inside it that the kernel releases when the process
// dies. Writers hold it exclusively, readers share it, so that a reader never sees a writer's
// half-done work. Programs of the suite do not take it; readers check their files for that.
class FolderLock {
 public:
  enum class Kind { Shared, Exclusive };
  // How long a run waits for another one: long enough for the saves of everyday data, short
  // enough that a user is not left waiting without a word.
  static constexpr std::chrono::milliseconds kDefaultWait{10000};

  // Takes the lock. A writer waits while others only read; a writer that meets another writer
  // gives up at once (the folder would be written twice). A reader waits for a writer. Throws
  // FolderLocked once the wait is over, FileError when the lock cannot be taken at all. A reader
  // in a folder where it may not make the lock file (a read-only medium, another user's folder)
  // goes without the lock: no run of ours can write there either, or only one that made the file.
  // The lock file is made open to everyone the folder's bits let in, whatever the umask. A lock
  // file is removed only by its holder: a writer that may not open one (another user's, made
  // before lock files were shared) throws FolderFileError naming it and its owner, as it does
  // for every failure at the lock file. Whether anyone holds a lock is known only to who can open
  // the file: the kernel's list of locks leaves out other PID namespaces and other machines.
  FolderLock(std::string folder, Kind kind, std::chrono::milliseconds wait = kDefaultWait);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

  static const char* const kLockName;

 private:
  enum class Attempt { Held, Busy, BusyWriter, Unavailable };
  Attempt tryOnce();
  [[noreturn]] void fail(int err) const;
  void release() noexcept;

  std::string folder_;
  std::string path_;
  Kind kind_;
  int fd_ = -1;
};
