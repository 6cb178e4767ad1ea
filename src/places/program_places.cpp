#include "program_places.h"

#include "file_error.h"
#include "file_services.h"
#include "path_rules.h"
#include "program_info.h"
#include "user_dirs.h"

namespace {

const char* const kFolderName = "schlagmerge";

// Joins without doubling the separator when folder is the root.
std::string joined(const std::string& folder, const std::string& rest) {
  return folder == "/" ? "/" + rest : folder + "/" + rest;
}

// Installed programs lie there, and the files of one user do not belong there, whoever may write.
bool isSystemProgramFolder(const std::string& folder) {
  return folder == "/usr" || folder.starts_with("/usr/") || folder == "/bin" || folder == "/sbin";
}

// An XDG base directory: the variable's value when it is an absolute path (relative ones are to
// be ignored), otherwise the default below the home folder.
std::string baseFolder(const PlaceSources& s, const char* variable, const std::string& home,
                       const char* fallback) {
  const std::string value = s.environment(variable);
  if (value.starts_with('/')) return withoutTrailingSeparators(value);
  return joined(home, fallback);
}

// The documents folder: the variable of the process first, then the user's user-dirs.dirs; the
// home folder when neither names one.
std::string documentsFolder(const PlaceSources& s, const std::string& configHome,
                            const std::string& home) {
  const std::string value = s.environment("XDG_DOCUMENTS_DIR");
  if (value.starts_with('/')) return withoutTrailingSeparators(value);
  const std::string fromFile =
      userDirFromText(s.readText(joined(configHome, "user-dirs.dirs")), "XDG_DOCUMENTS_DIR", home);
  return fromFile.empty() ? home : fromFile;
}

}  // namespace

ProgramPlaces placesBesideProgram(const std::string& programPath) {
  const std::string folder = folderOf(programPath);
  ProgramPlaces p;
  p.programPath = programPath;
  p.iniFile = replaceExtension(programPath, ".INI");
  // A bare program name lives in the current folder, not in the root.
  // Written with the separator the program's path uses, so that the log folder reads like it.
  const auto slash = lastSeparator(programPath);
  const char separator = slash == std::string::npos ? kPathSeparator : programPath[slash];
  const std::string log = std::string("Log") + separator;
  p.logFolder = folder.empty()              ? log
                : endsWithSeparator(folder) ? folder + log
                                            : folder + separator + log;
  p.dataFolder = folder;
  p.besideProgram = true;
  return p;
}

ProgramPlaces programPlaces(const std::string& programPath, const PlaceSources& sources) {
  const std::string folder = folderOf(programPath);
  if (!isSystemProgramFolder(folder) && sources.writable(folder.empty() ? "." : folder))
    return placesBesideProgram(programPath);

  std::string home = withoutTrailingSeparators(sources.environment("HOME"));
  if (home.empty()) home = "/";
  const std::string config = baseFolder(sources, "XDG_CONFIG_HOME", home, ".config");
  const std::string state = baseFolder(sources, "XDG_STATE_HOME", home, ".local/state");
  ProgramPlaces p;
  p.programPath = programPath;
  p.iniFile = joined(config, kFolderName) + "/" + replaceExtension(fileNameOf(programPath), ".INI");
  p.logFolder = joined(state, kFolderName) + "/Log/";
  p.dataFolder = joined(documentsFolder(sources, config, home), "Schlagdaten");
  p.besideProgram = false;
  return p;
}

std::string readTextOrNothing(const std::string& path) {
  try {
    return readInputFile(path);
  } catch (const FileError&) {
    return {};
  }
}
