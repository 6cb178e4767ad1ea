// The commit of a folder transaction: second names for what is replaced, the journal, the
// renames, and the history of what they replaced.
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include "file_seam.h"
#include "folder_transaction.h"
#include "path_rules.h"
#include "stop_request.h"
#include "system_calls.h"
#include "text.h"

namespace {
using Kind = JournalStep::Kind;

// Windows lets a file go a moment after a virus scanner or the suite's indexer looked at it.
constexpr std::chrono::milliseconds kRenameRetry{2000};
constexpr std::chrono::milliseconds kRenamePause{50};

bool transient(int err) {
  return err == EBUSY || err == EACCES || err == ETXTBSY;
}

// A rename, tried again for a while where another program holds the file only for a moment.
int renameRetrying(const std::string& from, const std::string& to) {
  const auto deadline = std::chrono::steady_clock::now() + kRenameRetry;
  for (;;) {
    if (sys::rename(from.c_str(), to.c_str()) == 0) return 0;
    const int err = errno;
    if (!transient(err) || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(kRenamePause);
    errno = err;
  }
}

Text blockedText(int err) {
  switch (err) {
    case EPERM:
      return Text("Die Datei ist gegen jede Änderung gesperrt");
    case EROFS:
      return Text("schreibgeschützt");
    default:
      return errnoText(err);
  }
}
}  // namespace

// Before the point of no return: every name to be replaced can be, and keeps its old file under
// a second name until the commit is over.
void FolderTransaction::prepareReplacements() {
  for (JournalStep& s : steps_) {
    const std::string target = path(s.target);
    if (!nameExists(target)) continue;
    failedName_ = s.target;
    if (sys::replaceBlocked(target.c_str()) != 0) throw FileError(blockedText(errno));
    // Hashed before the second name, which moves the change time that tells whether a hash
    // recorded when a save of ours made the file still holds.
    if (note_) hashOf(target);
    const std::string keep = path(keepName(s.target));
    linkOrCopy(target, keep, true);
    s.keep = keepName(s.target);
    // Taken after the second name, which changes the file's change time.
    s.old = nameStamp(target);
  }
  failedName_.clear();
}

void FolderTransaction::beginHistory() {
  if (!note_) return;
  std::vector<std::string> kept, absent;
  // What each replaced file holds, recorded with it: a restore brings back only those bytes.
  std::map<std::string, std::string> hashes;
  std::map<std::string, HistoryGeneration::Made> made;
  for (const JournalStep& s : steps_) {
    if (const auto hash = stagedHashes_.find(s.target);
        s.kind == Kind::Replace && s.staged && hash != stagedHashes_.end())
      made[s.target] = {hash->second, *s.staged};
    if (!s.keep.empty()) {
      kept.push_back(s.target);
      if (std::string hash = hashOf(path(s.keep)); !hash.empty()) hashes[s.target] = hash;
    } else if (s.kind != Kind::Remove) {
      absent.push_back(s.target);
    }
  }
  failedName_ = FolderHistory::kFolderName;
  generation_ =
      FolderHistory(folder_).begin(*note_, std::time(nullptr), kept, absent, hashes, made);
  failedName_.clear();
}

void FolderTransaction::writeJournal() {
  const std::string text = formatJournal(steps_, generation_);
  const std::string journal = path(kJournalName);
  TempFile temp(journal, {});
  // Whoever may write the folder may have to settle it.
  temp.setPermissions(sharedFileBits(folder_));
  temp.write(text.data(), text.size());
  temp.finish();
  // The files the journal names must be on the disk before it is: where a crash keeps a
  // folder's names out of order, the journal could otherwise outlive a staged file that its
  // completion would then take for renamed already, leaving the folder mixed. This one sync
  // puts every name the commit made so far on the disk: staged files, backups, second names, a
  // new history folder (its generation was synced by begin()), and the journal's own file.
  syncFolder(folder_);
  // The last moment to stop with nothing saved: from the journal on, the commit is completed.
  stoprequest::checkpoint();
  renameFile(temp.path(), journal);
  temp.release();
}

void FolderTransaction::renameSteps(const std::vector<JournalStep>& steps, bool recovering) {
  pendingFound_ = false;
  // Copies first: a file is replaced only once its backup is in place.
  for (const Kind kind : {Kind::Copy, Kind::Replace}) {
    for (const JournalStep& s : steps) {
      if (s.kind != kind) continue;
      const std::string from = path(s.temp);
      if (recovering && !nameExists(from)) continue;  // done before the interruption
      pendingFound_ = true;
      if (renameRetrying(from, path(s.target)) != 0) {
        failedName_ = s.target;
        throwErrno();
      }
    }
  }
  for (const JournalStep& s : steps) {
    if (s.kind != Kind::Remove) continue;
    const std::string target = path(s.target);
    // A file made under that name since is not the one this removal meant.
    if (!stillOld(nameStamp(target), s, steps)) continue;
    pendingFound_ = true;
    if (sys::unlink(target.c_str()) != 0) {
      failedName_ = s.target;
      throwErrno();
    }
  }
}

bool FolderTransaction::rollBack(const std::vector<JournalStep>& steps,
                                 const std::vector<bool>& leave) {
  const auto failed = [this](const std::string& name) {
    failedName_ = name;
    failedReason_ = errnoText(errno);
    return false;
  };
  // Data files first, their backups last: the reverse of the renames.
  for (const Kind kind : {Kind::Remove, Kind::Replace, Kind::Copy}) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const JournalStep& s = steps[i];
      if (s.kind != kind) continue;
      const std::string target = path(s.target);
      if (s.kind != Kind::Remove && nameExists(path(s.temp))) {
        // Never renamed: the name still holds the old file (or what someone made of it).
        if (sys::unlink(path(s.temp).c_str()) != 0) return failed(s.temp);
        continue;
      }
      if (leave[i]) continue;
      if (s.kind == Kind::Remove && nameExists(target)) continue;  // not removed yet
      // Taken into the history already: back under its second name first, as another name of
      // the same file, so that it is never in neither place.
      if (!s.keep.empty() && !nameExists(path(s.keep)) && !generation_.empty()) {
        const FolderHistory history(folder_);
        const std::string kept = history.filePath(history.current(generation_), s.target);
        // Only a file the history may hand back: never a link, nor someone else's file.
        sys::Status st;
        if (sys::lstat(kept.c_str(), st) == 0 && history.belongsHere(st) &&
            sys::link(kept.c_str(), path(s.keep).c_str()) == 0)
          syncFolder(folder_);
      }
      if (!s.keep.empty() && nameExists(path(s.keep))) {
        if (renameRetrying(path(s.keep), target) != 0) return failed(s.target);
      } else if (!s.old) {
        if (nameExists(target) && sys::unlink(target.c_str()) != 0) return failed(s.target);
      } else {
        errno = ENOENT;
        return failed(keepName(s.target));
      }
    }
  }
  try {
    finish(steps, false);
  } catch (const FileError& e) {
    failedName_ = kJournalName;
    failedReason_ = e.text();
    return false;
  }
  return true;
}

void FolderTransaction::finish(const std::vector<JournalStep>& steps, bool done) {
  // The renames reach the disk before a replaced file gets its name in the generation: that link
  // changes the old file's change time, by which a completion tells a file still old from one
  // edited since; a crash keeping the link but losing a rename would take the save back.
  syncFolder(folder_);
  // The replaced files go into the history while the journal still binds the next run to finish
  // that: a crash then leaves each of them under its second name, in the generation, or both.
  if (!generation_.empty()) {
    keepInHistory(steps, done);
  } else {
    for (const JournalStep& s : steps)
      if (!s.keep.empty()) sys::unlinkQuietly(path(s.keep).c_str());
  }
  // Every second name is gone from the disk before the journal that tells what it is.
  syncFolder(folder_);
  deleteFile(path(kJournalName));
  try {
    syncFolder(folder_);
  } catch (const FileError&) {
  }
}

void FolderTransaction::commit() {
  if (steps_.empty()) return;
  stoprequest::checkpoint();
  checkExpectations();
  try {
    // The staged names reach the disk before the second names are made, so that a crash leaves
    // the folder in few different states, each of them harmless.
    makeBackups();
    syncFolder(folder_);
    prepareReplacements();
    beginHistory();
    writeJournal();
  } catch (...) {
    if (failedName_.empty()) failedName_ = kJournalName;
    throw;
  }
  // From here on the journal answers for the temporary files and the second names, even where
  // the folder's sync fails: the next transaction finds the journal and settles it.
  journalWritten_ = true;
  for (auto& temp : temps_) temp->release();
  temps_.clear();
  try {
    syncFolder(folder_);
  } catch (...) {
    failedName_ = kJournalName;
    throw;
  }
  try {
    renameSteps(steps_, false);
  } catch (const FileError&) {
    const std::string failed = failedName_;
    // The old state goes back; only where that fails too is the folder left half-saved.
    if (rollBack(steps_, std::vector<bool>(steps_.size(), false))) journalWritten_ = false;
    failedName_ = failed;
    throw;
  }
  try {
    finish(steps_, true);
  } catch (...) {
    if (failedName_.empty()) failedName_ = kJournalName;
    throw;
  }
}
