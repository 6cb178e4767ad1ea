// Who may write a folder: the access check the kernel makes, for a user other than the one this
// process runs as, from the folder's bits, its access list and the user's groups.
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <acl/libacl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <vector>

#include "system_calls.h"

namespace sys {
namespace {
// The user's groups: the primary one and every group that lists the user.
std::vector<gid_t> groupsOf(std::uint32_t user) {
  std::vector<char> buf(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(user, &entry, buf.data(), buf.size(), &found) != 0 || found == nullptr)
    return {};
  std::vector<gid_t> groups(64);
  for (int attempt = 0; attempt < 8; ++attempt) {
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      return groups;
    }
    groups.resize(static_cast<std::size_t>(count) + 64);
  }
  return {found->pw_gid};
}

// Making and removing names in a folder takes both writing and searching it.
constexpr mode_t kWriteAndSearch = 03;

#ifdef __linux__
bool grants(acl_entry_t entry, acl_permset_t mask) {
  acl_permset_t perms = nullptr;
  if (::acl_get_permset(entry, &perms) != 0) return false;
  const auto has = [&](acl_perm_t p) {
    return ::acl_get_perm(perms, p) == 1 && (mask == nullptr || ::acl_get_perm(mask, p) == 1);
  };
  return has(ACL_WRITE) && has(ACL_EXECUTE);
}

std::uint32_t qualifierOf(acl_entry_t entry) {
  void* q = ::acl_get_qualifier(entry);
  if (q == nullptr) return static_cast<std::uint32_t>(-1);
  const std::uint32_t id = *static_cast<std::uint32_t*>(q);
  ::acl_free(q);
  return id;
}

// As the kernel checks an access list: the owner's entry, else a named user's, else any group
// entry of the user's groups that grants it (refused where some match and none grants), else
// the others' entry. Entries but the owner's and the others' are limited by the mask.
int checkList(acl_t acl, const struct stat& st, std::uint32_t user,
              const std::vector<gid_t>& groups) {
  acl_entry_t entry = nullptr;
  acl_permset_t mask = nullptr;
  for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(acl, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (::acl_get_tag_type(entry, &tag) == 0 && tag == ACL_MASK) ::acl_get_permset(entry, &mask);
  }
  const auto member = [&](std::uint32_t g) {
    return std::find(groups.begin(), groups.end(), static_cast<gid_t>(g)) != groups.end();
  };
  int named = -1, group = -1, others = 0, owner = -1;
  for (int at = ACL_FIRST_ENTRY; ::acl_get_entry(acl, at, &entry) == 1; at = ACL_NEXT_ENTRY) {
    acl_tag_t tag;
    if (::acl_get_tag_type(entry, &tag) != 0) continue;
    switch (tag) {
      case ACL_USER_OBJ:
        if (user == st.st_uid) owner = grants(entry, nullptr) ? 1 : 0;
        break;
      case ACL_USER:
        if (qualifierOf(entry) == user) named = grants(entry, mask) ? 1 : 0;
        break;
      case ACL_GROUP_OBJ:
        if (member(st.st_gid)) group = std::max(group, grants(entry, mask) ? 1 : 0);
        break;
      case ACL_GROUP:
        if (member(qualifierOf(entry))) group = std::max(group, grants(entry, mask) ? 1 : 0);
        break;
      case ACL_OTHER:
        others = grants(entry, nullptr) ? 1 : 0;
        break;
      default:
        break;
    }
  }
  if (owner >= 0) return owner;
  if (named >= 0) return named;
  if (group >= 0) return group;
  return others;
}
#endif
}  // namespace

int userMayWrite(const char* folder, std::uint32_t user) {
  struct stat st {};
  if (::stat(folder, &st) != 0) return -1;
  if (user == 0) return 1;
  const std::vector<gid_t> groups = groupsOf(user);
#ifdef __linux__
  const acl_t acl = ::acl_get_file(folder, ACL_TYPE_ACCESS);
  if (acl != nullptr) {
    const int r = checkList(acl, st, user, groups);
    ::acl_free(acl);
    return r;
  }
#endif
  // No access list on this file system: the bits alone.
  mode_t bits = st.st_mode;
  if (user == st.st_uid)
    bits >>= 6;
  else if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end())
    bits >>= 3;
  return (bits & kWriteAndSearch) == kWriteAndSearch ? 1 : 0;
}
}  // namespace sys
