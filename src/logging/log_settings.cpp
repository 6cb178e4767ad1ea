#include "log_settings.h"

#include <algorithm>

#include "file_error.h"
#include "file_services.h"
#include "ini_file.h"
#include "system_calls.h"

namespace {
const char* const kSection = "Logging";

// Written back, a link would either lead the write elsewhere or be replaced by a file of ours;
// the user who made it wants neither.
bool isSymlink(const std::string& path) {
  sys::Status st;
  return sys::lstat(path.c_str(), st) == 0 && st.type == sys::Status::Type::Symlink;
}
}  // namespace

LogSettings loadLogSettings(const std::string& iniPath, bool makeFolder) {
  const LogSettings defaults;
  IniFile ini(iniPath);
  LogSettings kept;
  // Stored at the setting's width: a number beyond 16 bits keeps its low bits only.
  kept.level = static_cast<std::uint16_t>(ini.readInteger(kSection, "Level", defaults.level));
  kept.fileSize = ini.readInteger(kSection, "Filesize", defaults.fileSize);
  kept.fileCount =
      std::min(static_cast<std::uint16_t>(ini.readInteger(kSection, "Count", defaults.fileCount)),
               kMaxLogFileCount);
  ini.writeInteger(kSection, "Level", kept.level);
  ini.writeInteger(kSection, "Filesize", kept.fileSize);
  ini.writeInteger(kSection, "Count", kept.fileCount);
  // A file that already shows the values in force would get the same bytes again, at the cost of
  // a temporary file and two disk syncs on every start, even of a run that only lists years.
  if (!ini.changed() || isSymlink(iniPath)) return kept;
  try {
    if (makeFolder) createFolders(folderOf(iniPath));
    ini.save();
  } catch (const FileError&) {
    // A settings folder we cannot write to still runs with the settings read.
  }
  return kept;
}
