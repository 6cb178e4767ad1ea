// What a commit hands to the folder's history: the files it replaced, and the stamps of those
// it made.
#include "file_services.h"
#include "folder_transaction.h"
#include "system_calls.h"

namespace {
using Kind = JournalStep::Kind;
}  // namespace

// done: the save was carried out, and the generation takes every replaced file. Taken back, the
// second names that went back in place are other names of files in place again and go; one that
// could not go back (its name was changed by someone since) is kept in the generation, which
// then stays as well.
void FolderTransaction::keepInHistory(const std::vector<JournalStep>& steps, bool done) {
  FolderHistory history(folder_);
  // A completion may find the generation finished already.
  generation_ = history.current(generation_);
  bool keptAny = false;
  std::vector<std::string> taken;
  for (const JournalStep& s : steps) {
    if (s.keep.empty()) continue;
    const std::string keep = path(s.keep);
    if (!done && (!nameExists(keep) || sameContent(keep, path(s.target)))) {
      sys::unlinkQuietly(keep.c_str());
      continue;
    }
    failedName_ = FolderHistory::kFolderName;
    // A content the history keeps already is kept once.
    if (history.take(generation_, keep, s.target, keptAlready(keep))) taken.push_back(keep);
    keptAny = true;
  }
  failedName_ = FolderHistory::kFolderName;
  if (done) history.restamp(generation_, madeStamps(steps));
  if (done || keptAny) {
    // One sync of the generation for all of its files: the second names go only after it.
    sealed_ = history.seal(generation_);
    for (const std::string& keep : taken) deleteFile(keep);
    history.prune(sealed_);
  } else {
    history.discard(generation_);
  }
  failedName_.clear();
  generation_.clear();
}

// The files the save made as they stand now, under their names: their renames moved their
// change times since they were staged, and a later save trusts a recorded hash only for a file
// whose change time is still the one recorded. One written to since is left out.
std::map<std::string, FileStamp> FolderTransaction::madeStamps(
    const std::vector<JournalStep>& steps) const {
  std::map<std::string, FileStamp> stamps;
  for (const JournalStep& s : steps) {
    if (s.kind != Kind::Replace || !s.staged) continue;
    const auto now = nameStamp(path(s.target));
    if (now && sameStaged(now, *s.staged)) stamps[s.target] = *now;
  }
  return stamps;
}
