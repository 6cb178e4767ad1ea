// What a transaction finds of an interrupted run before it begins: the journal of a save cut off
// after its point of no return, completed or taken back, and the leftovers of runs cut off
// before it. Only what its maker could have done anyway is carried out: a journal, a staged
// file, a second name or a generation that someone else put there would have this run rename,
// remove or link files for them, with this run's rights.
#include "file_seam.h"
#include "folder_transaction.h"
#include "folder_trust.h"
#include "path_rules.h"
#include "system_calls.h"
#include "text.h"

namespace {
using Type = sys::Status::Type;
using Kind = JournalStep::Kind;
}  // namespace

void FolderTransaction::checkEarlierSave(const Journal& journal, const FolderFacts& facts) const {
  const auto refuse = [&](const std::string& name, const std::string& at, Trust trust,
                          const sys::Status& st, Type wanted) {
    throw FolderHalfSaved(name,
                          leftAloneText(at, trust, st, wanted) + "; " + removeFirstText(facts));
  };
  const auto check = [&](const std::string& name, const std::string& at, Type wanted) {
    sys::Status st;
    if (sys::lstat(at.c_str(), st) != 0) return;  // renamed or taken already
    if (const Trust trust = trustOf(st, wanted, facts); trust != Trust::Act)
      refuse(name, at, trust, st, wanted);
  };
  for (const JournalStep& s : journal.steps) {
    if (!s.temp.empty()) check(s.temp, path(s.temp), Type::Regular);
    if (!s.keep.empty()) check(s.keep, path(s.keep), Type::Regular);
  }
  if (journal.generation.empty()) return;
  const FolderHistory history(folder_);
  check(FolderHistory::kFolderName, history.path(), Type::Folder);
  check(FolderHistory::kFolderName, pathIn(history.path(), history.current(journal.generation)),
        Type::Folder);
}

void FolderTransaction::settleEarlierSave() {
  const std::string journal = path(kJournalName);
  sys::Status found;
  if (sys::lstat(journal.c_str(), found) != 0) return;
  const auto facts = folderFacts(folder_);
  if (!facts) throwErrno();
  if (const Trust trust = trustOf(found, Type::Regular, *facts); trust != Trust::Act)
    throw FolderHalfSaved(kJournalName, leftAloneText(journal, trust, found, Type::Regular) + "; " +
                                            whoCompletesText(found.owner, *facts));
  std::optional<Journal> read;
  try {
    read = parseJournal(readInputFile(journal, false));
  } catch (const FileError& e) {
    throw FolderHalfSaved(kJournalName, othersJournalText(journal, e.text()));
  }
  if (!read)
    throw FolderHalfSaved(kJournalName, "Das Journal " + pathText(journal) + " ist beschädigt");
  checkEarlierSave(*read, *facts);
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
      same = !now || stillOld(now, s, *steps);
    else if (nameExists(path(s.temp)))
      same = s.earlier || stillOld(now, s, *steps);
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
  // Nobody else's: in a sticky folder, or for root, a name of ours may be someone else's file.
  const auto facts = folderFacts(folder_);
  const auto ours = [&](const std::string& name) {
    sys::Status st;
    return facts && sys::lstat(path(name).c_str(), st) == 0 &&
           trustOf(st, Type::Regular, *facts) == Trust::Act;
  };
  for (const std::string& name : names) {
    if ((!TempFile::isTemporaryName(name) && !isKeepName(name)) || !ours(name)) continue;
    if (TempFile::isTemporaryName(name)) {
      removeLeftover(name);
      continue;
    }
    if (!isKeepName(name)) continue;
    if (sameContent(path(name), path(keptTarget(name)))) removeLeftover(name);
  }
  FolderHistory(folder_).tidy();
}
