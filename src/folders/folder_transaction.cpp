#include "folder_transaction.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

#include "file_seam.h"
#include "path_rules.h"
#include "stop_request.h"
#include "system_calls.h"
#include "text.h"

const char* const FolderTransaction::kJournalName = ".schlagmerge.journal";

namespace {
using Type = sys::Status::Type;
using Kind = JournalStep::Kind;

}  // namespace

FolderTransaction::FolderTransaction(std::string folder)
    : folder_(std::move(folder)), lock_(folder_, FolderLock::Kind::Exclusive) {
  settleEarlierSave();
  removeStrayTemporaries();
}

FolderTransaction::~FolderTransaction() {
  temps_.clear();  // removes what was staged but not handed to a journal
  if (!journalWritten_) {
    // Before the journal a second name is only another name of a file still in its place.
    for (const JournalStep& s : steps_)
      if (!s.keep.empty()) sys::unlinkQuietly(path(s.keep).c_str());
    // Also a generation cut off while it was begun; before a journal none holds a file.
    if (note_) FolderHistory(folder_).tidy();
  }
}

void FolderTransaction::settleEarlierSave() {
  const std::string journal = path(kJournalName);
  if (!nameExists(journal)) return;
  std::optional<Journal> read;
  try {
    read = parseJournal(readInputFile(journal, false));
  } catch (const FileError& e) {
    throw FolderHalfSaved(kJournalName, othersJournalText(journal, e.text()));
  }
  if (!read)
    throw FolderHalfSaved(kJournalName, "Das Journal " + pathText(journal) + " ist beschädigt");
  const std::vector<JournalStep>* steps = &read->steps;
  generation_ = read->generation;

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
    // Where the journal is another user's, the way out is that user's next run.
    throw FolderHalfSaved(failedName_.empty() ? kJournalName : failedName_,
                          othersJournalText(journal, e.text()));
  }
  if (!rollBack(*steps, changed))
    throw FolderHalfSaved(failedName_.empty() ? kJournalName : failedName_,
                          othersJournalText(journal, failedReason_));
  earlier_.end = EarlierSave::End::RolledBack;
  for (std::size_t i = 0; i < steps->size(); ++i)
    if (changed[i]) earlier_.changedSince.push_back((*steps)[i].target);
}

void FolderTransaction::removeStrayTemporaries() {
  std::vector<std::string> names;
  if (sys::listFolder(folder_.c_str(), names) != 0) throwErrno();
  // Under the lock, every temporary file of ours is a killed run's leftover, staged and never
  // the only copy of anything. A second name without a journal goes only where it is certainly
  // another name or copy of the file still in its place; otherwise it may be all that is left of
  // a replaced file, and stays.
  for (const std::string& name : names) {
    if (TempFile::isTemporaryName(name)) {
      sys::unlink(path(name).c_str());
      continue;
    }
    if (!isKeepName(name)) continue;
    if (sameContent(path(name), path(keptTarget(name)))) sys::unlink(path(name).c_str());
  }
  FolderHistory(folder_).tidy();
}

void FolderTransaction::checkTarget(const std::string& name, bool mustBeRegular) const {
  if (!journalName(name) || isKeepName(name) || TempFile::isTemporaryName(name))
    throw FileError(errnoText(EINVAL));
  const std::string p = path(name);
  sys::Status st;
  if (sys::lstat(p.c_str(), st) != 0) return;  // not there, or replaced whatever it is
  if (st.type == Type::Folder) throw FileError(errnoText(EISDIR));
  if (!mustBeRegular || st.type == Type::Regular) return;
  // A link is replaced by the file; what it leads to must be a file that could have been ours.
  sys::Status target;
  if (sys::stat(p.c_str(), target) == 0 && target.type != Type::Regular)
    throw FileError(target.type == Type::Folder ? errnoText(EISDIR) : Text("Keine reguläre Datei"));
  if (st.type == Type::Other) throw FileError(Text("Keine reguläre Datei"));
}

void FolderTransaction::stageFile(const std::string& name, const void* data, std::size_t size,
                                  mode_t newFileLimit) {
  checkTarget(name, true);
  auto temp = std::make_unique<TempFile>(path(name), path(name), newFileLimit);
  noteAccess(name, *temp);
  temp->write(data, size);
  temp->finish();
  steps_.push_back(
      {Kind::Replace, name, fileNameOf(temp->path()), {}, {}, {}, nameStamp(temp->path())});
  temps_.push_back(std::move(temp));
}

void FolderTransaction::stageContent(const std::string& name, std::uint64_t size,
                                     const ContentWriter& write, mode_t newFileLimit) {
  checkTarget(name, true);
  auto temp = std::make_unique<TempFile>(path(name), path(name), newFileLimit);
  noteAccess(name, *temp);
  std::uint64_t written = 0;
  write([&](const void* data, std::size_t bytes) {
    temp->write(data, bytes);
    written += bytes;
  });
  // What the writer promised is what the commit may rely on.
  if (written != size) throw FileError(readPastEndText());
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
  // A file of the history is ours: a link there leads somewhere nobody asked for.
  const OpenedInput in = openInput(from, kind == Kind::Copy);
  try {
    auto temp = std::make_unique<TempFile>(path(name), from);
    noteAccess(name, *temp);
    copyInto(in.fd, in.length, *temp);
    temp->finish();
    steps_.push_back(
        {kind, name, fileNameOf(temp->path()), copyOf, {}, {}, nameStamp(temp->path())});
    temps_.push_back(std::move(temp));
  } catch (...) {
    sys::closeQuietly(in.fd);
    throw;
  }
  // Read to the length it had; a failing close of an input loses nothing.
  sys::closeQuietly(in.fd);
}

void FolderTransaction::noteAccess(const std::string& name, const TempFile& temp) {
  if (!temp.accessNote().empty()) accessNotes_.emplace_back(name, temp.accessNote());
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
