// What the system tells of the running program on Windows: its file, its arguments, and where it
// keeps its files: always beside itself, in the program's own folder.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "file_error.h"
#include "file_services.h"
#include "program_arguments.h"
#include "program_info.h"
#include "program_places.h"
#include "windows_places.h"
#include "windows_support.h"

std::string runningProgramPath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) return narrow(std::wstring_view(buf.data(), n));
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::string> programArguments(int, char**) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  if (args == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(narrow(args[i]));
  LocalFree(args);
  return out;
}

void useUtf8Console() {
  if (GetConsoleWindow() != nullptr) SetConsoleOutputCP(CP_UTF8);
  // The protocol and messages come out as on every system, byte for byte: the C library's text
  // mode would put a CR before every LF. Answers are still read in text mode, so a typed line
  // ends without its CR.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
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

namespace {
std::string environmentValue(const std::string& name) {
  const wchar_t* value = _wgetenv(widen(name).c_str());
  return value != nullptr ? narrow(value) : std::string();
}

}  // namespace

PlaceSources systemPlaceSources() {
  return {[](const std::string& name) {
            return environmentValue(name == "HOME" ? std::string("USERPROFILE") : name);
          },
          folderWritable, readTextOrNothing};
}

namespace {
std::string knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = narrow(path);
  CoTaskMemFree(path);
  return folder;
}
}  // namespace

ProgramPlaces runningProgramPlaces() {
  WindowsPlaceSources sources;
  for (const KNOWNFOLDERID& id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86}) {
    const std::string folder = knownFolder(id);
    if (!folder.empty()) sources.programFilesFolders.push_back(folder);
  }
  sources.appData = knownFolder(FOLDERID_RoamingAppData);
  sources.localAppData = knownFolder(FOLDERID_LocalAppData);
  sources.documents = knownFolder(FOLDERID_Documents);
  sources.writable = folderWritable;
  return windowsProgramPlaces(runningProgramPath(), sources);
}
