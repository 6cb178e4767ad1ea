#include "folder_transaction.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <optional>
#include <thread>

#include "content_copy.h"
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
    // Also a generation cut off while it was begun; before a journal none holds a file.
    if (note_) FolderHistory(folder_).tidy();
  }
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
  noteAccess(name, *temp, kind == Kind::Copy ? copyOf : std::string());
  // A backup's bytes are those the history keeps of the file it copies: read once for both.
  const bool hashed = note_ && kind == Kind::Copy && !recordedHash(in.stamp);
  HashAside hash;
  if (copyContent(in, *temp, hashed ? &hash : nullptr) && hashed)
    hashes_[{in.stamp.id.device, in.stamp.id.inode}] = hash.hex();
  temp->finish();
  JournalStep step{kind, name, fileNameOf(temp->path()), copyOf, {}, {}, nameStamp(temp->path())};
  temps_.push_back(std::move(temp));
  return step;
}

std::string FolderTransaction::hashOf(const std::string& file) {
  sys::Status st;
  if (sys::lstat(file.c_str(), st) != 0 || st.type != Type::Regular) return {};
  const Identity id{st.device, st.inode};
  if (const auto known = hashes_.find(id); known != hashes_.end()) return known->second;
  if (auto recorded =
          recordedHash(FileStamp{{st.device, st.inode}, st.size, st.modifyTime, st.changeTime}))
    return hashes_[id] = *recorded;
  std::string hash;
  try {
    hash = fileHash(file);
  } catch (const FileError&) {
  }
  return hashes_[id] = hash;
}

// A file a save of ours made, touched by nobody since: its hash was taken as it was written. The
// change time is part of it, for a content time can be put back by anyone who writes the file;
// where the system keeps none, the file is read again.
std::optional<std::string> FolderTransaction::recordedHash(const FileStamp& now) {
  if (now.changed == 0) return std::nullopt;
  for (const HistoryGeneration& g : knownGenerations())
    for (const auto& [name, made] : g.made)
      if (made.stamp == now) return made.hash;
  return std::nullopt;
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

// A backup is a file of its own, a copy (or a clone sharing blocks until either is written) of
// the file as it is now, with that file's owner, group, bits, access list and attributes: never
// another name of a file that stays in place or that the history keeps, so that nothing done to
// the backup (a copy onto it, an edit) reaches anything else, and it grants what the file granted.
void FolderTransaction::makeBackups() {
  for (const std::size_t i : backups_) {
    JournalStep& s = steps_[i];
    failedName_ = s.target;
    s = copied(path(s.copyOf), s.target, Kind::Copy, s.copyOf);
  }
  backups_.clear();
  failedName_.clear();
}

void FolderTransaction::noteAccess(const std::string& name, const TempFile& temp,
                                   const std::string& backupOf) {
  if (temp.accessNote().empty()) return;
  // A backup that lost what the new file of its name lost is told once, with that file.
  const auto told = std::pair<std::string, Text>(backupOf, temp.accessNote());
  if (!backupOf.empty() &&
      std::find(accessNotes_.begin(), accessNotes_.end(), told) != accessNotes_.end())
    return;
  accessNotes_.emplace_back(name, temp.accessNote());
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
    throw FileError(changedSinceReadText());
  }
}
