// What Windows tells of a file, in the terms of the POSIX calls.
#include "windows_file_info.h"

#include <cerrno>

#include "path_rules.h"
#include "windows_support.h"

namespace sys {
int statusOfHandle(HANDLE h, Status& out, bool linksAsSuch) {
  if (GetFileType(h) != FILE_TYPE_DISK) {
    out = Status{};
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return failWithLastError();
  Status s;
  if (linksAsSuch && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    s.type = Status::Type::Symlink;
  else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    s.type = Status::Type::Folder;
  else
    s.type = Status::Type::Regular;
  s.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  // The identity Windows gives a file: its volume's serial number and its index there.
  s.device = info.dwVolumeSerialNumber;
  s.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  s.links = info.nNumberOfLinks;
  const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  s.permissions = s.type == Status::Type::Folder ? 0777 : readOnly ? 0444 : 0666;
  // Windows counts in 100 ns steps from 1601; only differences matter here.
  const auto ns = [](LARGE_INTEGER t) { return static_cast<std::int64_t>(t.QuadPart) * 100; };
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
    s.modifyTime = ns(basic.LastWriteTime);
    s.changeTime = ns(basic.ChangeTime);
  }
  out = s;
  return 0;
}

int statusOfPath(const char* path, Status& out, bool linksAsSuch) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (linksAsSuch ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  const HANDLE h = CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                               OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failWithLastError();
  const int r = statusOfHandle(h, out, linksAsSuch);
  const int err = errno;
  CloseHandle(h);
  errno = err;
  return r;
}

int failOnPath(const char* path) {
  const DWORD error = GetLastError();
  Status st;
  // Windows answers "access denied" for a folder opened to write or removed as a file.
  if (error == ERROR_ACCESS_DENIED && statusOfPath(path, st, false) == 0 &&
      st.type == Status::Type::Folder) {
    errno = EISDIR;
    return -1;
  }
  // And "path not found" also where a file stands in the path, which POSIX tells apart.
  if (error == ERROR_PATH_NOT_FOUND) {
    for (std::string above = folderOf(path); !above.empty(); above = folderOf(above)) {
      if (statusOfPath(above.c_str(), st, false) == 0) {
        errno = st.type == Status::Type::Folder ? ENOENT : ENOTDIR;
        return -1;
      }
      if (folderOf(above) == above) break;
    }
  }
  errno = errnoFromWindows(error);
  return -1;
}
}  // namespace sys
