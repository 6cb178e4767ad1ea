// The user and their folders on Windows.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <cstdlib>

#include "path_rules.h"
#include "user_folders.h"
#include "windows_support.h"

std::string environmentValue(const std::string& name) {
  const wchar_t* value = _wgetenv(widen(name).c_str());
  return value != nullptr ? narrow(value) : std::string();
}

std::string homeFolder() {
  return environmentValue("USERPROFILE");
}

// Whether a file can be made in the folder: Windows decides that by the folder's access list and
// the volume, and only trying tells. The file made for it goes when its handle is closed.
bool folderWritable(const std::string& folder) {
  const std::wstring probe = widen(pathIn(folder, ".schlagmerge-write-test"));
  const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
  CloseHandle(h);
  return true;
}

std::string knownFolder(KnownFolder which) {
  static const KNOWNFOLDERID* const ids[] = {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86,
                                             &FOLDERID_RoamingAppData, &FOLDERID_LocalAppData,
                                             &FOLDERID_Documents};
  PWSTR path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(*ids[static_cast<int>(which)], KF_FLAG_DEFAULT, nullptr, &path) == S_OK)
    folder = narrow(path);
  CoTaskMemFree(path);
  return folder;
}
