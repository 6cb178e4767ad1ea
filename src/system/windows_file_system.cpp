// The system's own file system on Windows, behind the same calls as on POSIX systems. Descriptors
// are small numbers that stand for HANDLEs; every handle shares reading, writing and deleting,
// so that a file of ours can be renamed over or removed while another handle of ours (or of a
// second run) is open on it, as POSIX allows.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <aclapi.h>

#include "system_calls.h"
#include "windows_descriptors.h"
#include "windows_file_info.h"
#include "windows_support.h"

namespace sys {
namespace {
// One call moves at most this much; callers loop over what is left.
constexpr std::size_t kMaxTransfer = 1u << 30;

class WindowsFileSystem final : public FileSystem {
 public:
  int open(const char* path, int flags, mode_t mode) override {
    // Opening a folder needs backup semantics; a folder opened to read is then told by fstat,
    // as on POSIX systems.
    DWORD attributes = FILE_FLAG_BACKUP_SEMANTICS;
    if (flags & O_NOFOLLOW) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
    if ((flags & O_CREAT) && !(mode & 0200)) attributes |= FILE_ATTRIBUTE_READONLY;
    const HANDLE h = CreateFileW(widen(path).c_str(), accessOf(flags), kShareAll, nullptr,
                                 creationOf(flags), attributes, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failOnPath(path);
    Status st;
    const bool folder = statusOfHandle(h, st, false) == 0 && st.type == Status::Type::Folder;
    if ((flags & O_DIRECTORY) && !folder) {
      CloseHandle(h);
      errno = ENOTDIR;
      return -1;
    }
    return descriptors().add({h, (flags & O_APPEND) != 0, folder});
  }

  // The pattern's last six characters are replaced until a name is found that nobody has.
  int mkstemp(char* pattern) override {
    std::string p = pattern;
    if (p.size() < 6 || p.compare(p.size() - 6, 6, "XXXXXX") != 0) {
      errno = EINVAL;
      return -1;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
      p.replace(p.size() - 6, 6, uniqueSuffix());
      const int fd = open(p.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      if (fd >= 0) {
        p.copy(pattern, p.size());
        return fd;
      }
      if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
  }

  ssize_t read(int fd, void* buf, std::size_t n) override {
    Open* o = descriptors().find(fd);
    if (o == nullptr) return -1;
    if (o->folder) {
      errno = EISDIR;
      return -1;
    }
    DWORD got = 0;
    if (!ReadFile(o->handle, buf, static_cast<DWORD>(std::min(n, kMaxTransfer)), &got, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
      errno = errnoFromWindows(error);
      return -1;
    }
    return static_cast<ssize_t>(got);
  }

  ssize_t write(int fd, const void* buf, std::size_t n) override {
    Open* o = descriptors().find(fd);
    if (o == nullptr) return -1;
    if (o->append) {
      LARGE_INTEGER zero{};
      if (!SetFilePointerEx(o->handle, zero, nullptr, FILE_END)) return failWithLastError();
    }
    DWORD put = 0;
    if (!WriteFile(o->handle, buf, static_cast<DWORD>(std::min(n, kMaxTransfer)), &put, nullptr))
      return failWithLastError();
    return static_cast<ssize_t>(put);
  }

  int close(int fd) override {
    const HANDLE h = descriptors().remove(fd);
    if (h == INVALID_HANDLE_VALUE) return -1;
    return CloseHandle(h) ? 0 : failWithLastError();
  }

  int fsync(int fd) override {
    Open* o = descriptors().find(fd);
    if (o == nullptr) return -1;
    // A folder's entries need no sync of their own: NTFS journals them, and every rename is
    // made with MOVEFILE_WRITE_THROUGH, which returns only once the rename is on the disk.
    // FlushFileBuffers would refuse a folder handle opened to read.
    if (o->folder) return 0;
    return FlushFileBuffers(o->handle) ? 0 : failWithLastError();
  }

  int rename(const char* from, const char* to) override {
    const BOOL ok = MoveFileExW(widen(from).c_str(), widen(to).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return ok ? 0 : failWithLastError();
  }

  int unlink(const char* path) override {
    return DeleteFileW(widen(path).c_str()) ? 0 : failOnPath(path);
  }

  int mkdir(const char* path, mode_t) override {
    return CreateDirectoryW(widen(path).c_str(), nullptr) ? 0 : failOnPath(path);
  }

  int rmdir(const char* path) override {
    return RemoveDirectoryW(widen(path).c_str()) ? 0 : failOnPath(path);
  }

  int fstat(int fd, Status& st) override {
    Open* o = descriptors().find(fd);
    return o == nullptr ? -1 : statusOfHandle(o->handle, st, false);
  }
  int stat(const char* path, Status& st) override { return statusOfPath(path, st, false); }
  int lstat(const char* path, Status& st) override { return statusOfPath(path, st, true); }

  off_t lseek(int fd, off_t offset, int whence) override {
    Open* o = descriptors().find(fd);
    if (o == nullptr) return -1;
    const DWORD method = whence == SEEK_SET   ? FILE_BEGIN
                         : whence == SEEK_CUR ? FILE_CURRENT
                                              : FILE_END;
    LARGE_INTEGER distance, now;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(o->handle, distance, &now, method)) return failWithLastError();
    return static_cast<off_t>(now.QuadPart);
  }

  // Windows keeps who may do what in the folder's access list, which new files inherit; the
  // read-only attribute, the only bit it has, would stop the next run from replacing the file.
  int fchmod(int fd, mode_t) override { return descriptors().find(fd) == nullptr ? -1 : 0; }
  // Files belong to whoever the folder's access list says; there are no owner numbers to keep.
  int fchown(int fd, std::uint32_t, std::uint32_t) override {
    return descriptors().find(fd) == nullptr ? -1 : 0;
  }

  int lockExclusive(int fd) override {
    Open* o = descriptors().find(fd);
    if (o == nullptr) return -1;
    // A lock on the whole range belongs to this handle; Windows drops it when the handle is
    // closed, and so when the process ends.
    OVERLAPPED at{};
    if (LockFileEx(o->handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &at))
      return 0;
    const DWORD error = GetLastError();
    errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                       : errnoFromWindows(error);
    return -1;
  }

  int lockShared(int fd) override {
    Open* o = descriptors().find(fd);
    if (o == nullptr) return -1;
    OVERLAPPED at{};
    if (LockFileEx(o->handle, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at)) return 0;
    const DWORD error = GetLastError();
    errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                       : errnoFromWindows(error);
    return -1;
  }

  int link(const char* from, const char* to) override {
    return CreateHardLinkW(widen(to).c_str(), widen(from).c_str(), nullptr) ? 0 : failOnPath(to);
  }

  int replaceBlocked(const char* path) override {
    const std::wstring name = widen(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
      errno = EROFS;
      return -1;
    }
    // Another program of the suite, or a virus scanner, may hold the file open without letting
    // anyone remove it: opening it for removal as the rename would tells.
    const HANDLE h =
        CreateFileW(name.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return 0;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
      errno = EBUSY;
      return -1;
    }
    return 0;
  }

  // Unbuffered writes on Windows are chosen when a file is opened, not afterwards.
  bool setDirect(int, bool) override { return false; }
  // ReFS can share blocks between files, but only in whole clusters set up by hand; a copy is
  // what every other Windows file system makes anyway.
  // A new file takes what its folder's access list passes on to it by itself.
  int defaultAccessBits(const char*, mode_t&) override {
    errno = ENODATA;
    return -1;
  }
  // A file's access list is kept whole (see writeExtendedAccess); nobody loses a file's access
  // by its owner changing.
  int grantUser(int, std::uint32_t, mode_t, bool) override {
    errno = ENOTSUP;
    return -1;
  }
  int cloneFile(int, int) override {
    errno = EOPNOTSUPP;
    return -1;
  }

  int listFolder(const char* path, std::vector<std::string>& names) override {
    std::wstring pattern = widen(path);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    const HANDLE h = FindFirstFileW(pattern.c_str(), &entry);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) return 0;  // a drive's root without entries
      Status st;
      errno = statusOfPath(path, st, false) == 0 && st.type != Status::Type::Folder
                  ? ENOTDIR
                  : errnoFromWindows(error);
      return -1;
    }
    do {
      const std::wstring_view name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (FindNextFileW(h, &entry));
    const DWORD error = GetLastError();
    FindClose(h);
    if (error == ERROR_NO_MORE_FILES) return 0;
    errno = errnoFromWindows(error);
    return -1;
  }

  // New files take their permissions from the folder, not from a mask.
  mode_t umask() override { return 0; }

  // A new file inherits the folder's access list; a replaced file's own one (entries of its own,
  // or one that inherits nothing) is kept as the security descriptor's access list. Attributes
  // are not kept: Windows has no user attributes of this kind.
  int readExtendedAccess(const char* path, ExtendedAccess& out) override {
    out = {};
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    const DWORD error =
        GetNamedSecurityInfoW(widen(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &sd);
    if (error != ERROR_SUCCESS) {
      errno = errnoFromWindows(error);
      return -1;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(sd, &control, &revision);
    // No list at all lets everyone in, as a new file of the folder would be let in.
    bool own = dacl != nullptr && (control & SE_DACL_PROTECTED) != 0;
    ACL_SIZE_INFORMATION info{};
    if (dacl != nullptr && GetAclInformation(dacl, &info, sizeof info, AclSizeInformation))
      for (DWORD i = 0; i < info.AceCount && !own; ++i) {
        void* ace = nullptr;
        if (GetAce(dacl, i, &ace) && (static_cast<ACE_HEADER*>(ace)->AceFlags & INHERITED_ACE) == 0)
          own = true;
      }
    if (own) {
      const auto* bytes = static_cast<const unsigned char*>(sd);
      out.accessList.assign(bytes, bytes + GetSecurityDescriptorLength(sd));
      out.namesOthers = true;
    }
    LocalFree(sd);
    return 0;
  }

  int writeExtendedAccess(int fd, const ExtendedAccess& access) override {
    Open* o = descriptors().find(fd);
    if (o == nullptr) return -1;
    if (access.accessList.empty()) return 0;
    std::vector<unsigned char> copy = access.accessList;
    const PSECURITY_DESCRIPTOR sd = copy.data();
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted) ||
        !GetSecurityDescriptorControl(sd, &control, &revision))
      return failWithLastError();
    // Our handles are opened for reading and writing the data, not for the access list: it is
    // set through the file's name.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n =
          GetFinalPathNameByHandleW(o->handle, name.data(), static_cast<DWORD>(name.size()), 0);
      if (n == 0) return failWithLastError();
      if (n < name.size()) {
        name.resize(n);
        break;
      }
      name.resize(n + 1);
    }
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
    const DWORD error = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, what, nullptr, nullptr,
                                              present ? dacl : nullptr, nullptr);
    if (error != ERROR_SUCCESS) {
      errno = errnoFromWindows(error);
      return -1;
    }
    return 0;
  }
};
}  // namespace

FileSystem& realFileSystem() {
  static WindowsFileSystem real;
  return real;
}

// Windows keeps no owner numbers (see fchown).
std::string userName(std::uint32_t) {
  return {};
}
std::uint32_t currentUser() {
  return 0;
}
}  // namespace sys
