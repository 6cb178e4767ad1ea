// What a killed run of ours left in the folder, removed by the next one under the lock.
#include <fcntl.h>

#include "folder_transaction.h"
#include "system_calls.h"

// A leftover may be another name of a data file (a second name, a backup staged as a link):
// removing it moves that file's change time, which a check made before this transaction began
// (the load's) would take for someone else's change. Only our removal moved it when identity,
// size and content time stay; such a move is noted as ours.
void FolderTransaction::removeLeftover(const std::string& name) {
  // Only a regular file is opened: opening a device someone named like ours may do things.
  sys::Status st;
  const bool regular =
      sys::lstat(path(name).c_str(), st) == 0 && st.type == sys::Status::Type::Regular;
  const int fd =
      regular ? sys::openQuietly(path(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW) : -1;
  const std::optional<FileStamp> before = fd >= 0 ? openFileStamp(fd) : std::nullopt;
  const int removed = sys::unlink(path(name).c_str());
  const std::optional<FileStamp> after = fd >= 0 ? openFileStamp(fd) : std::nullopt;
  if (fd >= 0) sys::closeQuietly(fd);
  if (removed != 0 || !before || !after || *before == *after) return;
  if (before->id == after->id && before->size == after->size && before->modified == after->modified)
    movedByTidying_.emplace_back(*before, *after);
}

// One file may have had several names among the leftovers: each removal moved it once more.
bool FolderTransaction::movedByTidying(const std::optional<FileStamp>& seen,
                                       const std::optional<FileStamp>& now) const {
  if (!seen || !now) return false;
  FileStamp stamp = *seen;
  for (const auto& [before, after] : movedByTidying_)
    if (before == stamp) stamp = after;
  return stamp == *now;
}
