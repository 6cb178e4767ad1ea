#include "folder_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <thread>

#include "file_services.h"
#include "stop_request.h"
#include "system_calls.h"
#include "text.h"

const char* const FolderLock::kLockName = ".schlagmerge.lock";

namespace {
constexpr std::chrono::milliseconds kPoll{20};

// Another user's name (or number, where the system knows no name for it), where the file is
// not ours and the system keeps owners.
Text ownerOf(const std::string& path) {
  sys::Status st;
  if (sys::lstat(path.c_str(), st) != 0 || st.owner == sys::currentUser()) return Text();
  const std::string name = sys::userName(st.owner);
  return name.empty() ? "Benutzer " + numberText(st.owner) : Text::fromUtf8(name);
}

bool sameFile(int fd, const std::string& path) {
  sys::Status held, named;
  return sys::fstat(fd, held) == 0 && sys::stat(path.c_str(), named) == 0 &&
         held.device == named.device && held.inode == named.inode;
}
}  // namespace

Text folderLockedText(const std::string& folder) {
  return "Der Ordner " + pathText(folder) +
         " wird gerade von einem anderen Programmlauf beschrieben.";
}

mode_t sharedFileBits(const std::string& folder) {
  sys::Status dir;
  return sys::stat(folder.c_str(), dir) == 0 ? dir.permissions & 0666 : 0600;
}

Text othersLockText(const std::string& path, const Text& reason) {
  const Text owner = ownerOf(path);
  if (owner.empty()) return reason;
  return reason + "; die Sperrdatei gehört " + owner + Text(": bitten Sie ") + owner +
         " oder den Administrator, sie zu löschen, wenn kein Programmlauf mehr in den Ordner "
         "schreibt";
}

Text othersJournalText(const std::string& path, const Text& reason) {
  const Text owner = ownerOf(path);
  if (owner.empty()) return reason;
  return reason + "; das Journal gehört " + owner + Text(": der nächste Lauf von ") + owner +
         Text(" (oder root) in diesen Ordner vervollständigt das unterbrochene Speichern");
}

FolderLock::FolderLock(std::string folder, Kind kind, std::chrono::milliseconds wait)
    : folder_(folder), path_(pathIn(folder, kLockName)), kind_(kind) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    switch (tryOnce()) {
      case Attempt::Held:
      case Attempt::Unavailable:
        return;
      case Attempt::BusyWriter:
        if (kind_ == Kind::Exclusive) throw FolderLocked(folder);
        break;
      case Attempt::Busy:
        break;
    }
    if (std::chrono::steady_clock::now() >= deadline) throw FolderLocked(folder);
    stoprequest::checkpoint();
    std::this_thread::sleep_for(kPoll);
  }
}

FolderLock::~FolderLock() {
  release();
}

FolderLock::Attempt FolderLock::tryOnce() {
  // The lock file goes when its last holder is done, so a lock may have been won on a file that
  // was already removed; only a lock on the file that the name still leads to counts.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int flags = O_NONBLOCK | O_NOFOLLOW;
    int fd = sys::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0600);
    const bool created = fd >= 0;
    if (created) sys::fchmod(fd, sharedFileBits(folder_));
    if (fd < 0 && errno == EEXIST) {
      fd = sys::open(path_.c_str(), O_RDWR | flags);
      // Someone else's lock file may be ours to read only; the lock works on it all the same.
      if (fd < 0 && errno == EACCES) fd = sys::open(path_.c_str(), O_RDONLY | flags);
      if (fd < 0 && errno == ENOENT) continue;  // its holder removed it just now
      // Whether its maker still writes, only the kernel knows, and it tells no one who cannot
      // open the file: the file is its maker's to remove (see othersLockText).
      if (fd < 0 && errno == EACCES && kind_ == Kind::Exclusive)
        throw FolderFileError(kLockName, othersLockText(path_, errnoText(EACCES)));
    }
    if (fd < 0) {
      const int err = errno;
      if (kind_ == Kind::Shared && (err == EACCES || err == EPERM || err == EROFS))
        return Attempt::Unavailable;
      fail(err);
    }
    const int locked = kind_ == Kind::Exclusive ? sys::lockExclusive(fd) : sys::lockShared(fd);
    if (locked != 0) {
      const int err = errno;
      // Readers only, or a writer? A shared lock tells: a writer's excludes it.
      const bool writer =
          err == EWOULDBLOCK && kind_ == Kind::Exclusive && sys::lockShared(fd) != 0;
      sys::closeQuietly(fd);
      if (err == EWOULDBLOCK)
        return writer || kind_ == Kind::Shared ? Attempt::BusyWriter : Attempt::Busy;
      // A lock file we made and could not lock would only stand in the way.
      if (created) sys::unlinkQuietly(path_.c_str());
      fail(err);
    }
    if (sameFile(fd, path_)) {
      fd_ = fd;
      return Attempt::Held;
    }
    sys::closeQuietly(fd);
  }
  return Attempt::Busy;
}

// Where the folder itself is missing or no folder, the lock file is not what is at fault.
void FolderLock::fail(int err) const {
  if (err == ENOENT || err == ENOTDIR) throw FileError(errnoText(err));
  throw FolderFileError(kLockName, errnoText(err));
}

void FolderLock::release() noexcept {
  if (fd_ < 0) return;
  // Removed while held exclusively, so that nobody can take a lock on it that no longer counts.
  if (kind_ == Kind::Exclusive) {
    sys::unlinkQuietly(path_.c_str());
    sys::closeQuietly(fd_);
    fd_ = -1;
    return;
  }
  // A reader lets go first (Windows turns no shared lock into an exclusive one) and removes the
  // file only when it then finds nobody else holding it.
  sys::closeQuietly(fd_);
  fd_ = -1;
  const int fd = sys::openQuietly(path_.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return;
  if (sys::lockExclusiveQuietly(fd) == 0 && sameFile(fd, path_)) sys::unlinkQuietly(path_.c_str());
  sys::closeQuietly(fd);
}
