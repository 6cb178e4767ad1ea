#include "folder_transaction.h"

#include <fcntl.h>

#include <cerrno>

#include "file_seam.h"
#include "path_rules.h"
#include "posix_io.h"
#include "text.h"

const char* const FolderTransaction::kLockName = ".schlagmerge.lock";
const char* const FolderTransaction::kJournalName = ".schlagmerge.journal";

namespace {
using Type = posix::Status::Type;

// The journal's last line: a journal without it was not written by us whole.
const char* const kJournalEnd = "END";

bool validName(const std::string& name) {
  return !name.empty() && lastSeparator(name) == std::string::npos && name != "." && name != "..";
}

std::string identityText(const FileIdentity& id) {
  return std::to_string(id.device) + ":" + std::to_string(id.inode);
}

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto at = line.find(sep, start);
    parts.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}
}  // namespace

FolderTransaction::FolderTransaction(std::string folder) : folder_(std::move(folder)) {
  lock();
  try {
    completeJournal();
    removeStrayTemporaries();
  } catch (...) {
    unlock();
    throw;
  }
}

FolderTransaction::~FolderTransaction() {
  temps_.clear();  // removes what was staged but not handed to a journal
  unlock();
}

void FolderTransaction::lock() {
  const std::string lockPath = path(kLockName);
  // The lock file goes when its holder is done, so a lock may have been won on a file that was
  // already removed; only a lock on the file that the name still leads to counts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int flags = O_NONBLOCK | O_NOFOLLOW;
    int fd = posix::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0666);
    const bool created = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
      fd = posix::open(lockPath.c_str(), O_RDWR | flags);
      // Someone else's lock file may be ours to read only; the lock works on it all the same.
      if (fd < 0 && errno == EACCES) fd = posix::open(lockPath.c_str(), O_RDONLY | flags);
      if (fd < 0 && errno == ENOENT) continue;  // its holder removed it just now
    }
    if (fd < 0) throwErrno();
    if (posix::lockExclusive(fd) != 0) {
      const int err = errno;
      posix::closeQuietly(fd);
      if (err == EWOULDBLOCK)
        throw FolderLocked(
            Text("Der Ordner wird gerade von einem anderen Programmlauf beschrieben"));
      // A lock file we made and could not lock would only stand in the way.
      if (created) posix::unlinkQuietly(lockPath.c_str());
      throw FileError(errnoText(err));
    }
    posix::Status held, named;
    if (posix::fstat(fd, held) == 0 && posix::stat(lockPath.c_str(), named) == 0 &&
        held.device == named.device && held.inode == named.inode) {
      lockFd_ = fd;
      return;
    }
    posix::closeQuietly(fd);
  }
  throw FolderLocked(Text("Der Ordner wird gerade von einem anderen Programmlauf beschrieben"));
}

void FolderTransaction::unlock() noexcept {
  if (lockFd_ < 0) return;
  // Removed while still held, so that nobody can take a lock on it that no longer counts.
  posix::unlinkQuietly(path(kLockName).c_str());
  posix::closeQuietly(lockFd_);
  lockFd_ = -1;
}

void FolderTransaction::completeJournal() {
  const std::string journal = path(kJournalName);
  if (!nameExists(journal)) return;
  const std::string text = readInputFile(journal);
  std::vector<Step> steps;
  bool ended = false;
  for (const std::string& line : split(text, '\n')) {
    if (line.empty()) continue;
    if (line == kJournalEnd) {
      ended = true;
      break;
    }
    const auto f = split(line, '\t');
    const bool ok =
        (f.size() == 3 && (f[0] == "R" || f[0] == "D")) || (f.size() == 4 && f[0] == "C");
    if (!ok || !validName(f[2]) || (f[0] != "D" && !validName(f[1])) ||
        (f[0] == "C" && !validName(f[3])))
      throw FileError("Das Journal " + pathText(journal) + " ist beschädigt");
    if (f[0] == "D")
      steps.push_back({{}, f[2], {}, f[1]});
    else
      steps.push_back({f[1], f[2], f[0] == "C" ? f[3] : std::string(), {}});
  }
  if (!ended) throw FileError("Das Journal " + pathText(journal) + " ist beschädigt");
  // Only a run that was cut off before its last rename counts as not over; its backups hold the
  // state from before it, and the run completing it must not copy its new files over them.
  if (apply(steps, true))
    for (const Step& s : steps)
      if (!s.copyOf.empty()) backedUpByJournal_.push_back(s.copyOf);
  syncFolder(folder_);
  deleteFile(journal);
  syncFolder(folder_);
  completedJournal_ = true;
}

void FolderTransaction::removeStrayTemporaries() {
  std::vector<std::string> names;
  if (posix::listFolder(folder_.c_str(), names) != 0) throwErrno();
  // Under the lock, every temporary file of ours is a killed run's leftover.
  for (const std::string& name : names)
    if (TempFile::isTemporaryName(name)) posix::unlink(path(name).c_str());
}

void FolderTransaction::checkTarget(const std::string& name, bool mustBeRegular) const {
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

void FolderTransaction::stageFile(const std::string& name, const void* data, std::size_t size) {
  checkTarget(name, true);
  auto temp = std::make_unique<TempFile>(path(name), path(name));
  temp->write(data, size);
  temp->finish();
  steps_.push_back({fileNameOf(temp->path()), name, {}, {}});
  temps_.push_back(std::move(temp));
}

void FolderTransaction::stageCopy(const std::string& name, const std::string& copyName) {
  if (fileseam::shouldFail(FileOp::Copy, path(name).c_str())) throwErrno();
  checkTarget(copyName, false);
  const OpenedInput in = openInput(path(name));
  try {
    auto temp = std::make_unique<TempFile>(path(copyName), path(name));
    copyInto(in.fd, in.length, *temp);
    temp->finish();
    steps_.push_back({fileNameOf(temp->path()), copyName, name, {}});
    temps_.push_back(std::move(temp));
  } catch (...) {
    posix::closeQuietly(in.fd);
    throw;
  }
  // Read to the length it had; a failing close of an input loses nothing.
  posix::closeQuietly(in.fd);
}

void FolderTransaction::stageRemoval(const std::string& name) {
  const auto id = fileIdentity(path(name));
  if (!id) return;
  steps_.push_back({{}, name, {}, identityText(*id)});
}

void FolderTransaction::writeJournal() {
  std::string text;
  for (const Step& s : steps_) {
    if (s.temp.empty())
      text += "D\t" + s.identity + "\t" + s.target + "\n";
    else if (s.copyOf.empty())
      text += "R\t" + s.temp + "\t" + s.target + "\n";
    else
      text += "C\t" + s.temp + "\t" + s.target + "\t" + s.copyOf + "\n";
  }
  text += std::string(kJournalEnd) + "\n";
  const std::string journal = path(kJournalName);
  TempFile temp(journal, {});
  temp.write(text.data(), text.size());
  temp.finish();
  // The files the journal names must be on the disk before it is: where a crash keeps a
  // folder's names out of order, the journal could otherwise outlive a staged file that its
  // completion would then take for renamed already, leaving the folder mixed.
  syncFolder(folder_);
  renameFile(temp.path(), journal);
  temp.release();
}

bool FolderTransaction::apply(const std::vector<Step>& steps, bool recovering) {
  bool pending = false;
  // Copies first: a file is replaced only once its backup is in place.
  for (const bool copies : {true, false}) {
    for (const Step& s : steps) {
      if (s.temp.empty() || s.copyOf.empty() != !copies) continue;
      const std::string from = path(s.temp);
      if (recovering && !nameExists(from)) continue;  // done before the interruption
      pending = true;
      if (posix::rename(from.c_str(), path(s.target).c_str()) != 0) {
        failedName_ = s.target;
        throwErrno();
      }
    }
  }
  for (const Step& s : steps) {
    if (!s.temp.empty()) continue;
    const std::string target = path(s.target);
    // A file made under that name since is not the one this removal meant.
    const auto id = fileIdentity(target);
    if (!id || identityText(*id) != s.identity) continue;
    pending = true;
    if (posix::unlink(target.c_str()) != 0) {
      failedName_ = s.target;
      throwErrno();
    }
  }
  return pending;
}

void FolderTransaction::commit() {
  if (steps_.empty()) return;
  try {
    writeJournal();
  } catch (...) {
    failedName_ = kJournalName;
    throw;
  }
  // From here on the journal answers for the temporary files, even where the folder's sync
  // fails: the next transaction finds the journal and completes it.
  journalWritten_ = true;
  for (auto& temp : temps_) temp->release();
  temps_.clear();
  try {
    syncFolder(folder_);
  } catch (...) {
    failedName_ = kJournalName;
    throw;
  }
  apply(steps_, false);
  try {
    syncFolder(folder_);
  } catch (...) {
    failedName_ = kJournalName;
    throw;
  }
  // Everything is in place; a journal left over would only be found complete next time.
  posix::unlink(path(kJournalName).c_str());
  try {
    syncFolder(folder_);
  } catch (const FileError&) {
  }
}
