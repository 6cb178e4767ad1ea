/*
 * Works on access lists through copies that libacl allocates and acl_free must release.
 * readAccessList exports a list for keeping, defaultListBits reduces a folder's default list to
 * permission bits, and addUserEntry edits an open file's list and writes it back. Each returns 0
 * on success and -1 on failure.
 */
#include "posix_access_lists.h"

#include <acl/libacl.h>
#include <sys/acl.h>

#include <cerrno>

namespace sys {
namespace {
bool unsupported(int err) {
  return err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}
}  // namespace

int readAccessList(const char* path, ExtendedAccess& out) {
  const acl_t acl = ::acl_get_file(path, ACL_TYPE_ACCESS);
  // A file system without access lists counts as success and leaves out untouched.
  if (acl == nullptr) return unsupported(errno) ? 0 : -1;
#ifdef __linux__
  // acl_equiv_mode gives 1 when the list holds more than the permission bits can express.
  const bool extended = ::acl_equiv_mode(acl, nullptr) == 1;
#else
  const bool extended = true;
#endif
  int r = 0;
  if (extended) {
    const ssize_t size = ::acl_size(acl);
    out.accessList.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    r = size > 0 && ::acl_copy_ext(out.accessList.data(), acl, size) != -1 ? 0 : -1;
    out.namesOthers = true;
  }
  // acl_free may overwrite errno, which the caller needs to tell why the read failed.
  const int err = errno;
  ::acl_free(acl);
  errno = err;
  return r;
}

int defaultListBits(const char* folder, mode_t& bits) {
  const acl_t acl = ::acl_get_file(folder, ACL_TYPE_DEFAULT);
  if (acl == nullptr) return -1;
  mode_t owner = 0, group = 0, mask = 0, other = 0;
  bool masked = false, any = false;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    any = true;
    acl_tag_t tag;
    acl_permset_t set;
    if (::acl_get_tag_type(entry, &tag) != 0 || ::acl_get_permset(entry, &set) != 0) continue;
    const mode_t perms = (::acl_get_perm(set, ACL_READ) == 1 ? 4 : 0) |
                         (::acl_get_perm(set, ACL_WRITE) == 1 ? 2 : 0) |
                         (::acl_get_perm(set, ACL_EXECUTE) == 1 ? 1 : 0);
    if (tag == ACL_USER_OBJ) owner = perms;
    if (tag == ACL_GROUP_OBJ) group = perms;
    if (tag == ACL_OTHER) other = perms;
    if (tag == ACL_MASK) {
      mask = perms;
      masked = true;
    }
  }
  ::acl_free(acl);
  // A folder without a default list yields an empty one here, not an error; ENODATA keeps that
  // apart from a list granting nothing.
  if (!any) {
    errno = ENODATA;
    return -1;
  }
  // Owner 7, group 5, mask 6 and others 4 make 0764, cut to 0664; without the mask, 0754 is cut to
  // 0644.
  bits = ((owner << 6) | ((masked ? mask : group) << 3) | other) & 0666;
  return 0;
}

int addUserEntry(int fd, std::uint32_t user, mode_t bits, bool withoutOwningGroup) {
  acl_t acl = ::acl_get_fd(fd);
  if (acl == nullptr) return -1;
  bool masked = false;
  int r = 0;
  acl_entry_t entry;
  for (int which = ACL_FIRST_ENTRY; r == 0 && ::acl_get_entry(acl, which, &entry) == 1;
       which = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    acl_permset_t set;
    if (::acl_get_tag_type(entry, &tag) != 0) continue;
    // A list with a named user entry must have a mask, so one is calculated below when none is
    // found.
    if (tag == ACL_MASK) masked = true;
    if (tag == ACL_GROUP_OBJ && withoutOwningGroup)
      r = ::acl_get_permset(entry, &set) == 0 && ::acl_clear_perms(set) == 0 ? 0 : -1;
  }
  acl_permset_t set;
  // acl_create_entry may move the list to new memory, so it takes the address of acl, and the
  // updated pointer is the one freed.
  const uid_t id = user;
  if (r == 0)
    r = ::acl_create_entry(&acl, &entry) == 0 && ::acl_set_tag_type(entry, ACL_USER) == 0 &&
                ::acl_set_qualifier(entry, &id) == 0 && ::acl_get_permset(entry, &set) == 0 &&
                ::acl_clear_perms(set) == 0
            ? 0
            : -1;
  if (r == 0 && (bits & 4) != 0) r = ::acl_add_perm(set, ACL_READ);
  if (r == 0 && (bits & 2) != 0) r = ::acl_add_perm(set, ACL_WRITE);
  if (r == 0 && (bits & 1) != 0) r = ::acl_add_perm(set, ACL_EXECUTE);
  // A mask made now lets only what the entries let; one there already stays as it is.
  if (r == 0 && !masked) r = ::acl_calc_mask(&acl);
  // The file changes only here, so a failure in an earlier step leaves its list as it was.
  if (r == 0) r = ::acl_set_fd(fd, acl);
  const int err = errno;
  ::acl_free(acl);
  errno = err;
  return r;
}
}  // namespace sys
