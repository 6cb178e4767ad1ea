#pragma once

// The POSIX access lists (libacl) of the files and folders the system calls reach.
#include <sys/types.h>

#include <cstdint>

#include "system_calls.h"

namespace sys {
// The access list beyond the permission bits, in libacl's external form; nothing where the list
// says no more than the bits or the file system keeps none.
int readAccessList(const char* path, ExtendedAccess& out);
// What the kernel gives a file made with the bits 0666 from the folder's default access list:
// its owner's, mask's (the group's where there is no mask) and others' entries.
int defaultListBits(const char* folder, mode_t& bits);
// Adds an entry granting the user `user` the bits `bits` to the open file's access list, under
// its mask as it is (see FileSystem::grantUser).
int addUserEntry(int fd, std::uint32_t user, mode_t bits, bool withoutOwningGroup);
}  // namespace sys
