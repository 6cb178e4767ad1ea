#include "folder_transaction.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include "file_seam.h"
#include "path_rules.h"
#include "posix_io.h"
#include "stop_request.h"
#include "text.h"

const char* const FolderTransaction::kJournalName = ".schlagmerge.journal";

namespace {
using Type = posix::Status::Type;
using Kind = JournalStep::Kind;

// The second name a transaction gives a file it replaces, until the commit is over.
const char* const kKeepPrefix = ".schlagmerge-";
const char* const kKeepSuffix = ".alt";

// Windows lets a file go a moment after a virus scanner or the suite's indexer looked at it.
constexpr std::chrono::milliseconds kRenameRetry{2000};
constexpr std::chrono::milliseconds kRenamePause{50};

std::string keepName(const std::string& target) {
  return kKeepPrefix + target + kKeepSuffix;
}
bool isKeepName(const std::string& name) {
  const std::size_t prefix = std::char_traits<char>::length(kKeepPrefix);
  const std::size_t suffix = std::char_traits<char>::length(kKeepSuffix);
  return name.size() > prefix + suffix && name.rfind(kKeepPrefix, 0) == 0 &&
         name.compare(name.size() - suffix, suffix, kKeepSuffix) == 0;
}

bool transient(int err) {
  return err == EBUSY || err == EACCES || err == ETXTBSY;
}

// A rename, tried again for a while where another program holds the file only for a moment.
int renameRetrying(const std::string& from, const std::string& to) {
  const auto deadline = std::chrono::steady_clock::now() + kRenameRetry;
  for (;;) {
    if (posix::rename(from.c_str(), to.c_str()) == 0) return 0;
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

// Whether what the name holds now is what the step left or found there: a staged file counts by
// identity, size and content time (its rename moves the change time).
bool sameStaged(const std::optional<FileStamp>& now, const FileStamp& staged) {
  return now && now->id == staged.id && now->size == staged.size &&
         now->modified == staged.modified;
}
bool sameOld(const std::optional<FileStamp>& now, const JournalStep& s) {
  if (!s.old) return !now;
  if (s.earlier) return now && now->id == s.old->id;
  return now && *now == *s.old;
}
}  // namespace

FolderTransaction::FolderTransaction(std::string folder)
    : folder_(std::move(folder)), lock_(folder_, FolderLock::Kind::Exclusive) {
  settleEarlierSave();
  removeStrayTemporaries();
}

FolderTransaction::~FolderTransaction() {
  temps_.clear();  // removes what was staged but not handed to a journal
  if (!journalWritten_) {
    for (const JournalStep& s : steps_)
      if (!s.keep.empty()) posix::unlinkQuietly(path(s.keep).c_str());
    if (note_) FolderHistory(folder_).discardUnfinished();
  }
}

void FolderTransaction::settleEarlierSave() {
  const std::string journal = path(kJournalName);
  if (!nameExists(journal)) return;
  std::optional<std::vector<JournalStep>> steps;
  try {
    steps = parseJournal(readInputFile(journal));
  } catch (const FileError& e) {
    throw FolderHalfSaved(kJournalName, e.text());
  }
  if (!steps)
    throw FolderHalfSaved(kJournalName, "Das Journal " + pathText(journal) + " ist beschädigt");

  // A file that someone changed after the interruption must not be overwritten by what the
  // interrupted run staged: then the run is taken back instead, as far as our own copies reach.
  std::vector<bool> changed(steps->size(), false);
  bool anyChanged = false;
  for (std::size_t i = 0; i < steps->size(); ++i) {
    const JournalStep& s = (*steps)[i];
    const auto now = nameStamp(path(s.target));
    bool same;
    if (s.kind == Kind::Remove)
      same = !now || sameOld(now, s);
    else if (nameExists(path(s.temp)))
      same = s.earlier || sameOld(now, s);
    else
      same = !s.staged || sameStaged(now, *s.staged);
    changed[i] = !same;
    anyChanged = anyChanged || !same;
  }
  try {
    if (!anyChanged) {
      // Only a run that was cut off before its last rename counts as not over; its backups hold
      // the state from before it, and the run completing it must not copy over them.
      renameSteps(*steps, true);
      if (pendingFound_)
        for (const JournalStep& s : *steps)
          if (s.kind == Kind::Copy) earlier_.backedUp.push_back(s.copyOf);
      finish(*steps, true);
      earlier_.end = EarlierSave::End::Completed;
      return;
    }
  } catch (const FileError& e) {
    throw FolderHalfSaved(failedName_, e.text());
  }
  if (!rollBack(*steps, changed)) throw FolderHalfSaved(failedName_, failedReason_);
  earlier_.end = EarlierSave::End::RolledBack;
  for (std::size_t i = 0; i < steps->size(); ++i)
    if (changed[i]) earlier_.changedSince.push_back((*steps)[i].target);
}

void FolderTransaction::removeStrayTemporaries() {
  std::vector<std::string> names;
  if (posix::listFolder(folder_.c_str(), names) != 0) throwErrno();
  // Under the lock, every temporary file of ours is a killed run's leftover.
  for (const std::string& name : names)
    if (TempFile::isTemporaryName(name) || isKeepName(name)) posix::unlink(path(name).c_str());
  FolderHistory(folder_).discardUnfinished();
}

void FolderTransaction::checkTarget(const std::string& name, bool mustBeRegular) const {
  if (!journalName(name) || isKeepName(name) || TempFile::isTemporaryName(name))
    throw FileError(errnoText(EINVAL));
  const std::string p = path(name);
  posix::Status st;
  if (posix::lstat(p.c_str(), st) != 0) return;  // not there, or replaced whatever it is
  if (st.type == Type::Folder) throw FileError(errnoText(EISDIR));
  if (!mustBeRegular || st.type == Type::Regular) return;
  // A link is replaced by the file; what it leads to must be a file that could have been ours.
  posix::Status target;
  if (posix::stat(p.c_str(), target) == 0 && target.type != Type::Regular)
    throw FileError(target.type == Type::Folder ? errnoText(EISDIR) : Text("Keine reguläre Datei"));
  if (st.type == Type::Other) throw FileError(Text("Keine reguläre Datei"));
}

void FolderTransaction::stageFile(const std::string& name, const void* data, std::size_t size,
                                  mode_t newFileLimit) {
  checkTarget(name, true);
  auto temp = std::make_unique<TempFile>(path(name), path(name), newFileLimit);
  temp->write(data, size);
  temp->finish();
  steps_.push_back(
      {Kind::Replace, name, fileNameOf(temp->path()), {}, {}, {}, nameStamp(temp->path())});
  temps_.push_back(std::move(temp));
}

void FolderTransaction::stageCopy(const std::string& name, const std::string& copyName) {
  if (fileseam::shouldFail(FileOp::Copy, path(name).c_str())) throwErrno();
  checkTarget(copyName, false);
  stageCopied(path(name), copyName, Kind::Copy, name);
}

void FolderTransaction::stageFileCopy(const std::string& from, const std::string& name) {
  if (fileseam::shouldFail(FileOp::Copy, from.c_str())) throwErrno();
  checkTarget(name, true);
  stageCopied(from, name, Kind::Replace, {});
}

void FolderTransaction::stageCopied(const std::string& from, const std::string& name, Kind kind,
                                    const std::string& copyOf) {
  const OpenedInput in = openInput(from);
  try {
    auto temp = std::make_unique<TempFile>(path(name), from);
    copyInto(in.fd, in.length, *temp);
    temp->finish();
    steps_.push_back(
        {kind, name, fileNameOf(temp->path()), copyOf, {}, {}, nameStamp(temp->path())});
    temps_.push_back(std::move(temp));
  } catch (...) {
    posix::closeQuietly(in.fd);
    throw;
  }
  // Read to the length it had; a failing close of an input loses nothing.
  posix::closeQuietly(in.fd);
}

void FolderTransaction::stageRemoval(const std::string& name) {
  if (!journalName(name) || !nameExists(path(name))) return;
  steps_.push_back({Kind::Remove, name, {}, {}, {}, {}, {}});
}

void FolderTransaction::expectUnchanged(const std::string& name,
                                        const std::optional<FileStamp>& seen) {
  expected_.emplace_back(name, seen);
}

void FolderTransaction::checkExpectations() {
  for (const auto& [name, seen] : expected_) {
    if (fileStamp(path(name)) == seen) continue;
    failedName_ = name;
    throw FileError(Text("Die Datei wurde seit dem Lesen von einem anderen Programm geändert"));
  }
}

// Before the point of no return: every name to be replaced can be, and keeps its old file under
// a second name until the commit is over.
void FolderTransaction::prepareReplacements() {
  for (JournalStep& s : steps_) {
    const std::string target = path(s.target);
    if (!nameExists(target)) continue;
    failedName_ = s.target;
    if (posix::replaceBlocked(target.c_str()) != 0) throw FileError(blockedText(errno));
    const std::string keep = path(keepName(s.target));
    if (posix::link(target.c_str(), keep.c_str()) != 0) {
      // A file system without hard links gets a copy.
      const OpenedInput in = openInput(target);
      try {
        TempFile copy(keep, target);
        copyInto(in.fd, in.length, copy);
        copy.finish();
        renameFile(copy.path(), keep);
        copy.release();
      } catch (...) {
        posix::closeQuietly(in.fd);
        throw;
      }
      posix::closeQuietly(in.fd);
    }
    s.keep = keepName(s.target);
    // Taken after the second name, which changes the file's change time.
    s.old = nameStamp(target);
  }
  failedName_.clear();
}

void FolderTransaction::beginHistory() {
  if (!note_) return;
  std::vector<std::string> kept, absent;
  for (const JournalStep& s : steps_) {
    if (!s.keep.empty())
      kept.push_back(s.target);
    else if (s.kind != Kind::Remove)
      absent.push_back(s.target);
  }
  failedName_ = FolderHistory::kFolderName;
  generation_ = FolderHistory(folder_).begin(*note_, std::time(nullptr), kept, absent);
  failedName_.clear();
}

void FolderTransaction::writeJournal() {
  const std::string text = formatJournal(steps_);
  const std::string journal = path(kJournalName);
  TempFile temp(journal, {});
  temp.write(text.data(), text.size());
  temp.finish();
  // The files the journal names must be on the disk before it is: where a crash keeps a
  // folder's names out of order, the journal could otherwise outlive a staged file that its
  // completion would then take for renamed already, leaving the folder mixed.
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
    if (!sameOld(nameStamp(target), s)) continue;
    pendingFound_ = true;
    if (posix::unlink(target.c_str()) != 0) {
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
        if (posix::unlink(path(s.temp).c_str()) != 0) return failed(s.temp);
        continue;
      }
      if (leave[i]) continue;
      if (s.kind == Kind::Remove && nameExists(target)) continue;  // not removed yet
      if (!s.keep.empty() && nameExists(path(s.keep))) {
        if (renameRetrying(path(s.keep), target) != 0) return failed(s.target);
      } else if (!s.old) {
        if (nameExists(target) && posix::unlink(target.c_str()) != 0) return failed(s.target);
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
  syncFolder(folder_);
  deleteFile(path(kJournalName));
  // The old files are not needed any more once no journal can call for them: a save carried out
  // hands them to the history, one taken back drops them.
  if (done) keepInHistory(steps);
  for (const JournalStep& s : steps)
    if (!s.keep.empty()) posix::unlinkQuietly(path(s.keep).c_str());
  FolderHistory(folder_).discardUnfinished();
  try {
    syncFolder(folder_);
  } catch (const FileError&) {
  }
}

// The history is a help for undoing, not part of the save: where it cannot be kept, the save
// stands and the generation is dropped.
void FolderTransaction::keepInHistory(const std::vector<JournalStep>& steps) noexcept {
  FolderHistory history(folder_);
  try {
    std::string generation = generation_;
    if (generation.empty()) {
      // Completing a cut-off run: the generation it began, if it got that far.
      const auto begun = history.unfinished();
      if (!begun) return;
      generation = begun->name;
    }
    for (const JournalStep& s : steps) {
      if (s.keep.empty() || !nameExists(path(s.keep))) continue;
      history.keep(generation, path(s.keep), s.target);
      // One move at a time on the disk: a power loss then finds each old file in one place or
      // the other, never lost between two folders' unsynced entries.
      history.syncGeneration(generation);
      syncFolder(folder_);
    }
    sealed_ = history.seal(generation);
  } catch (const FileError&) {
  }
  generation_.clear();
}

void FolderTransaction::commit() {
  if (steps_.empty()) return;
  stoprequest::checkpoint();
  checkExpectations();
  try {
    // The staged names reach the disk before the second names are made, so that a crash leaves
    // the folder in few different states, each of them harmless.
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
    failedName_ = kJournalName;
    throw;
  }
}
