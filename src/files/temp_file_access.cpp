// What a new file takes over from the file it replaces, or from its folder: owner, group,
// permission bits, access list and attributes.
#include <algorithm>
#include <cerrno>

#include "file_error.h"
#include "path_rules.h"
#include "system_calls.h"
#include "temp_file.h"
#include "text.h"

namespace {
bool sharedByList(const std::string& folder) {
  sys::ExtendedAccess access;
  return sys::readExtendedAccess(folder.c_str(), access) == 0 && access.namesOthers;
}
}  // namespace

// The file goes to the old one's owner and group before anyone else may read it. Where we may
// not give it away (an ordinary user replacing another user's file, a member of a group's
// folder replacing another member's), it stays ours and keeps the old group with its bits, so
// that the group and the old owner in it go on reading and writing it. Where we may not give it
// the old group either, the group's bits would reach a group the old file did not grant them to,
// so they go; and where the old group could read the file and others cannot, that would lock the
// group out: then the file is not replaced. Setuid, setgid and sticky bits are never taken over:
// a copy that root makes of another user's setuid file must not run as root.
void TempFile::takeAccessOf(const std::string& fromPath, const sys::Status& from) {
  mode_t bits = from.permissions & 0777;
  sys::Status now;
  bool ownerKept = true, groupKept = true;
  if (sys::fstat(fd_, now) == 0 && (now.owner != from.owner || now.group != from.group) &&
      sys::fchown(fd_, from.owner, from.group) != 0) {
    ownerKept = now.owner == from.owner;
    if (now.group != from.group && sys::fchown(fd_, now.owner, from.group) != 0) {
      if ((bits & 040) != 0 && (bits & 004) == 0) throw FileError(groupLockedOutText());
      groupKept = false;
    }
  }
  // The access list first: setting it sets the group's bits to its mask, which the bits then
  // set back to the old file's. With a list, those bits are its mask, which stays; without one
  // they are the group's, which go with the group.
  const bool listTaken = takeExtendedAccessOf(fromPath);
  if (!groupKept && !listTaken) bits &= ~mode_t{070};
  sys::fchmod(fd_, bits);
  // Where access lists share the folder or the file, the old owner, no longer the owner, would
  // be left with what others get, often nothing, unless the group gives her as much: an entry
  // keeps her rights, under the list's mask. A group that could not be kept gets nothing from
  // the list.
  const mode_t ownerBits = (from.permissions >> 6) & 07;
  const bool ownerCovered = groupKept && (((bits >> 3) & ownerBits) == ownerBits);
  const bool shared = listTaken || sharedByList(folderOf(path_));
  if (shared && ((!ownerKept && !ownerCovered) || (!groupKept && listTaken)) &&
      sys::grantUser(fd_, ownerKept ? now.owner : from.owner, ownerBits, !groupKept) != 0 &&
      errno != ENOTSUP && errno != EOPNOTSUPP && accessNote_.empty())
    accessNote_ = accessNotKeptText(errnoText(errno));
}

// An access list that grants or denies someone access the bits do not tell must come along, or
// the save would change who may use the file: then the file is not replaced. Attributes, and a
// list that says no more than the bits, are kept where they can be and told where not.
bool TempFile::takeExtendedAccessOf(const std::string& fromPath) {
  sys::ExtendedAccess from;
  if (sys::readExtendedAccess(fromPath.c_str(), from) != 0) {
    accessNote_ = accessNotKeptText(errnoText(errno));
    return false;
  }
  bool listTaken = false;
  if (!from.accessList.empty()) {
    sys::ExtendedAccess list;
    list.accessList = from.accessList;
    list.namesOthers = from.namesOthers;
    if (sys::writeExtendedAccess(fd_, list) != 0) {
      const Text reason = errnoText(errno);
      if (from.namesOthers) throw FileError(accessListNotKeptText(reason));
      accessNote_ = accessNotKeptText(reason);
    } else {
      listTaken = true;
    }
  }
  if (!from.attributes.empty()) {
    sys::ExtendedAccess attributes;
    attributes.attributes = from.attributes;
    if (sys::writeExtendedAccess(fd_, attributes) != 0)
      accessNote_ = accessNotKeptText(errnoText(errno));
  }
  noteSystemAttributesLost(from);
  return listTaken;
}

// The system gives a new file its own labels, which may or may not be the old file's; the
// others we never set. What the new file lacks is told, so that whoever relied on it knows.
void TempFile::noteSystemAttributesLost(const sys::ExtendedAccess& from) {
  if (from.systemAttributes.empty()) return;
  sys::ExtendedAccess now;
  if (sys::readExtendedAccess(path_.c_str(), now) != 0) now = {};
  const auto& kept = now.systemAttributes;
  Text lost;
  for (const auto& attribute : from.systemAttributes)
    if (std::find(kept.begin(), kept.end(), attribute) == kept.end())
      lost += (lost.empty() ? Text() : Text(", ")) + pathText(attribute.first);
  if (lost.empty()) return;
  const Text note = systemAttributesNotKeptText(lost);
  accessNote_ = accessNote_.empty() ? note : accessNote_ + "; " + note;
}

// A group's folder (setgid) shares its files with the group: the kernel gives a new file the
// folder's group, and the sources say which of the group's bits it gets; a user's umask that
// keeps the group out of the user's own files does not speak for the group's folder.
void TempFile::takeNewFileBits(const std::string& folder, mode_t newFileLimit) {
  // A folder with a default access list says itself what its new files grant: the file keeps
  // the list the kernel gave it, with the bits a file made for everyone's reading and writing
  // gets from it (no narrower mask, no umask).
  mode_t inherited = 0;
  if (sys::defaultAccessBits(folder.c_str(), inherited) == 0) {
    sys::fchmod(fd_, inherited);
    return;
  }
  mode_t mask = sys::umask();
  sys::Status dir, now;
  if (sys::stat(folder.c_str(), dir) == 0 && (dir.permissions & 02000) != 0) {
    mask &= ~mode_t{070};
    if (sys::fstat(fd_, now) == 0 && now.group != dir.group) sys::fchown(fd_, now.owner, dir.group);
  }
  sys::fchmod(fd_, 0666 & ~mask & newFileLimit & 0777);
}

