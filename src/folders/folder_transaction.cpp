#include "folder_transaction.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

#include "file_seam.h"
#include "growable_memory.h"
#include "hash_aside.h"
#include "path_rules.h"
#include "stop_request.h"
#include "system_calls.h"
#include "text.h"

const char* const FolderTransaction::kJournalName = ".schlagmerge.journal";

namespace {
using Type = sys::Status::Type;
using Kind = JournalStep::Kind;

// From this size on a staged file is hashed beside its writing.
constexpr std::size_t kHashAside = 1 << 20;
constexpr std::size_t kPage = ContentSink::kPageBytes;

// Two blocks taken in turn: while the writer fills one, the other is hashed on another core for
// the history (after it went to the disk), so the hashing costs the writer no time. Blocks start
// on a page, which lets the staged file take them past the page cache.
class StagingBlocks : public ContentSink {
 public:
  StagingBlocks(TempFile& temp, std::uint64_t size, bool hashed)
      : temp_(temp),
        size_(static_cast<std::size_t>(std::min<std::uint64_t>(
            kBlockBytes, (std::max<std::uint64_t>(size, 1) + kPage - 1) / kPage * kPage))),
        hashed_(hashed),
        blocks_(2 * size_) {}
  std::uint8_t* block() override { return blocks_.data() + current_ * size_; }
  std::size_t blockSize() const override { return size_; }
  void put(std::size_t bytes) override {
    const std::uint8_t* data = block();
    // The other block's hash is done once this one's has begun: the writer may fill it.
    if (hashed_ && bytes >= kHashAside)
      aside_.add(data, bytes);
    else if (hashed_)
      aside_.addHere(data, bytes);
    temp_.write(data, bytes);
    written_ += bytes;
    current_ ^= 1;
  }
  std::uint64_t written() const { return written_; }
  std::string hash() { return aside_.hex(); }

 private:
  TempFile& temp_;
  std::size_t size_;
  bool hashed_;
  growable::Block blocks_;  // both, one after the other
  std::size_t current_ = 0;
  std::uint64_t written_ = 0;
  HashAside aside_;  // after the blocks: waits for the one in hand before they go
};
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
    for (const std::string& name : linked_) sys::unlinkQuietly(name.c_str());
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
  for (const std::string& name : names) {
    if (TempFile::isTemporaryName(name)) {
      removeLeftover(name);
      continue;
    }
    if (!isKeepName(name)) continue;
    if (sameContent(path(name), path(keptTarget(name)))) removeLeftover(name);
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
  // Its bytes are at hand now: hashed once here, the next save need not read them back. A large
  // file is hashed on another core while it goes to the disk (no file call there).
  HashAside hash;
  if (note_ && size >= kHashAside)
    hash.add(data, size);
  else if (note_)
    hash.addHere(data, size);
  temp->write(data, size);
  temp->finish();
  if (note_) stagedHashes_[name] = hash.hex();
  steps_.push_back(
      {Kind::Replace, name, fileNameOf(temp->path()), {}, {}, {}, nameStamp(temp->path())});
  temps_.push_back(std::move(temp));
}

void FolderTransaction::stageContent(const std::string& name, std::uint64_t size,
                                     const ContentWriter& write, mode_t newFileLimit) {
  checkTarget(name, true);
  auto temp = std::make_unique<TempFile>(path(name), path(name), newFileLimit);
  noteAccess(name, *temp);
  StagingBlocks blocks(*temp, size, note_.has_value());
  write(blocks);
  // What the writer promised is what the commit may rely on.
  if (blocks.written() != size) throw FileError(readPastEndText());
  temp->finish();
  if (note_) stagedHashes_[name] = blocks.hash();
  steps_.push_back(
      {Kind::Replace, name, fileNameOf(temp->path()), {}, {}, {}, nameStamp(temp->path())});
  temps_.push_back(std::move(temp));
}

void FolderTransaction::stageCopy(const std::string& name, const std::string& copyName) {
  if (fileseam::shouldFail(FileOp::Copy, path(name).c_str())) throwErrno();
  checkTarget(copyName, false);
  sys::Status st;
  if (sys::lstat(path(name).c_str(), st) == 0 && st.type == Type::Regular) {
    // Made at the commit, once the files are known to be as they were read.
    backups_.push_back(steps_.size());
    steps_.push_back({Kind::Copy, copyName, {}, name, {}, {}, {}});
    return;
  }
  stageCopied(path(name), copyName, Kind::Copy, name);
}

void FolderTransaction::stageFileCopy(const OpenedInput& in, const std::string& from,
                                      const std::string& name) {
  if (fileseam::shouldFail(FileOp::Copy, from.c_str())) throwErrno();
  checkTarget(name, true);
  if (sys::lseek(in.fd, 0, SEEK_SET) != 0) throwErrno();
  steps_.push_back(
      copiedFrom(in, nameExists(path(name)) ? path(name) : from, name, Kind::Replace, {}));
}

void FolderTransaction::stageCopied(const std::string& from, const std::string& name, Kind kind,
                                    const std::string& copyOf) {
  steps_.push_back(copied(from, name, kind, copyOf));
}

JournalStep FolderTransaction::copied(const std::string& from, const std::string& name, Kind kind,
                                      const std::string& copyOf) {
  const OpenedInput in = openInput(from, true);
  try {
    JournalStep step = copiedFrom(in, from, name, kind, copyOf);
    // Read to the length it had; a failing close of an input loses nothing.
    sys::closeQuietly(in.fd);
    return step;
  } catch (...) {
    sys::closeQuietly(in.fd);
    throw;
  }
}

JournalStep FolderTransaction::copiedFrom(const OpenedInput& in, const std::string& accessFrom,
                                          const std::string& name, Kind kind,
                                          const std::string& copyOf) {
  auto temp = std::make_unique<TempFile>(path(name), accessFrom);
  noteAccess(name, *temp);
  copyInto(in.fd, in.length, *temp);
  temp->finish();
  JournalStep step{kind, name, fileNameOf(temp->path()), copyOf, {}, {}, nameStamp(temp->path())};
  temps_.push_back(std::move(temp));
  return step;
}

bool FolderTransaction::replaces(const std::string& name) const {
  return std::any_of(steps_.begin(), steps_.end(), [&](const JournalStep& s) {
    return s.target == name && (s.kind == Kind::Replace || s.kind == Kind::Remove);
  });
}

std::string FolderTransaction::hashOf(const std::string& file) {
  sys::Status st;
  if (sys::lstat(file.c_str(), st) != 0 || st.type != Type::Regular) return {};
  const Identity id{st.device, st.inode};
  if (const auto known = hashes_.find(id); known != hashes_.end()) return known->second;
  // A file a save of ours made, written by nobody since: its hash was taken as it was written.
  for (const HistoryGeneration& g : knownGenerations())
    for (const auto& [name, made] : g.made)
      if (made.stamp.id == FileIdentity{st.device, st.inode} && made.stamp.size == st.size &&
          made.stamp.modified == st.modifyTime)
        return hashes_[id] = made.hash;
  std::string hash;
  try {
    hash = fileHash(file);
  } catch (const FileError&) {
  }
  return hashes_[id] = hash;
}

std::string FolderTransaction::keptAlready(const std::string& file) {
  sys::Status st;
  if (sys::lstat(file.c_str(), st) != 0 || st.type != Type::Regular) return {};
  const Identity id{st.device, st.inode};
  if (const auto known = keptAs_.find(id); known != keptAs_.end()) return known->second;
  return keptAs_[id] = FolderHistory(folder_).keptContent(knownGenerations(), hashOf(file), file);
}

const std::vector<HistoryGeneration>& FolderTransaction::knownGenerations() {
  if (!known_) {
    try {
      known_ = FolderHistory(folder_).generations();
    } catch (const FileError&) {
      known_.emplace();
    }
  }
  return *known_;
}

// A backup holds what the file held before the save replaced it: the content that the history
// keeps as well. So it is another name of that content where the history has it (with the
// file's owner and bits) or the file itself is replaced (it leaves the folder's data with this
// commit): never another name of a file that stays in place, which other programs edit there.
// Where the file system has no links, a copy.
void FolderTransaction::makeBackups() {
  for (const std::size_t i : backups_) {
    JournalStep& s = steps_[i];
    const std::string live = path(s.copyOf);
    failedName_ = s.target;
    std::string from;
    sys::Status now, kept;
    // Without a history nothing needs the hash.
    const std::string same = note_ ? keptAlready(live) : std::string();
    if (!same.empty() && sys::lstat(live.c_str(), now) == 0 &&
        sys::lstat(same.c_str(), kept) == 0 && kept.owner == now.owner && kept.group == now.group &&
        kept.permissions == now.permissions)
      from = same;
    else if (replaces(s.copyOf))
      from = live;
    sys::Status made, backup;
    if (!from.empty() && sys::lstat(from.c_str(), made) == 0 &&
        sys::lstat(path(s.target).c_str(), backup) == 0 && made.device == backup.device &&
        made.inode == backup.inode) {
      // The backup is that file already (the same save again): nothing to make.
      s.temp.clear();
      continue;
    }
    if (!from.empty()) {
      try {
        const std::string temp = linkAsTemporary(from, path(s.target));
        linked_.push_back(temp);
        s.temp = fileNameOf(temp);
        s.staged = nameStamp(temp);
        continue;
      } catch (const FileError&) {
      }
    }
    s = copied(live, s.target, Kind::Copy, s.copyOf);
  }
  steps_.erase(
      std::remove_if(steps_.begin(), steps_.end(),
                     [](const JournalStep& s) { return s.kind == Kind::Copy && s.temp.empty(); }),
      steps_.end());
  backups_.clear();
  failedName_.clear();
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
    const std::optional<FileStamp> now = fileStamp(path(name));
    if (now == seen || movedByTidying(seen, now)) continue;
    failedName_ = name;
    throw FileError(Text("Die Datei wurde seit dem Lesen von einem anderen Programm geändert"));
  }
}
