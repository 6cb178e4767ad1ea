#include "ULogging.h"

#include <fcntl.h>

#include <cstdio>

#include "file_error.h"
#include "file_services.h"
#include "ini_file.h"
#include "posix_io.h"
#include "program_info.h"

namespace {
const char* const kSection = "Logging";

// Appends bytes to a file opened for appending; false on any failure.
bool writeAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = posix::write(fd, p, left);
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

std::string formatVersion(const ProductVersion& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%2d.%d.%d.%d", v.major, v.minor, v.release, v.build);
  return buf;
}

std::string GetVersionString() {
  const auto v = productVersion();
  return v ? formatVersion(*v) : std::string();
}

ULogging::ULogging(ProgramPlaces places, RegionalSettings regional, Clock clock)
    : places_(std::move(places)), regional_(std::move(regional)), clock_(std::move(clock)) {}

std::tm ULogging::localClock() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

std::string ULogging::iniPath() const {
  return places_.iniFile;
}

std::string ULogging::logFolder() const {
  return places_.logFolder;
}

std::string ULogging::logFile(const std::string& extension) const {
  return logFolder() + replaceExtension(fileNameOf(places_.programPath), extension);
}

std::string ULogging::generation(int i, const std::string& extension) const {
  return logFolder() +
         replaceExtension(fileNameOf(places_.programPath), "_" + std::to_string(i) + extension);
}

void ULogging::LoadLogSettings() {
  IniFile ini(iniPath());
  LogLevel = static_cast<std::uint16_t>(ini.readInteger(kSection, "Level", 3));
  LogFileSize = ini.readInteger(kSection, "Filesize", 50000);
  LogFileCount = static_cast<std::uint16_t>(ini.readInteger(kSection, "Count", 4));
  ini.writeInteger(kSection, "Level", LogLevel);
  ini.writeInteger(kSection, "Filesize", LogFileSize);
  ini.writeInteger(kSection, "Count", LogFileCount);
  try {
    // The user's settings folder may not be there yet; the program's own folder always is.
    if (!places_.besideProgram) createFolders(folderOf(iniPath()));
    ini.save();
  } catch (const FileError&) {
    // A settings folder we cannot write to still runs with the settings read.
  }
}

void ULogging::rotate(const std::string& extension, bool force) {
  const std::string current = logFile(extension);
  if (!fileExists(current)) return;
  // Measured through an open, as every other file access, so that the seam sees it.
  const int fd = posix::open(current.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return;
  std::uint64_t size = 0;
  try {
    size = fileSize(current);
  } catch (const FileError&) {
    posix::close(fd);
    return;
  }
  if (posix::close(fd) != 0) return;
  const bool tooLarge = static_cast<std::int64_t>(size) > static_cast<std::int64_t>(LogFileSize);
  if (!(tooLarge || force) || LogFileCount < 1) return;
  for (int i = LogFileCount; i >= 1; --i) {
    const std::string gen = generation(i, extension);
    if (fileExists(gen)) {
      try {
        deleteFile(gen);
      } catch (const FileError&) {
      }
    }
    const std::string from = i > 1 ? generation(i - 1, extension) : current;
    try {
      renameFile(from, gen);
    } catch (const FileError&) {
    }
  }
}

void ULogging::WriteLog(const std::string& text, const std::string& extension, bool force) {
  try {
    appendLine(text, extension, force);
  } catch (const std::exception&) {
    // The caller never hears of the log: whatever went wrong, the line is lost.
  }
}

void ULogging::appendLine(const std::string& text, const std::string& extension, bool force) {
  rotate(extension, force);
  try {
    createFolders(logFolder());
  } catch (const FileError&) {
    return;
  }
  const std::string current = logFile(extension);
  const bool fresh = !fileExists(current);
  std::string out;
  if (fresh) out = "Glebaro Version : " + GetVersionString() + "\r\n";
  const std::tm date = clock_();
  const std::tm time = clock_();
  out += regional_.formatDate(date) + "  " + regional_.formatTime(time) + "   " + text + "\r\n";
  // Not waiting: a FIFO of that name without a reader must not hold the program up.
  const int fd = posix::open(current.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0666);
  if (fd < 0) return;
  // Header and line go out together. A new file that did not get them is removed again, so that
  // the next line begins it afresh with its header.
  const bool written = writeAll(fd, out);
  posix::close(fd);
  if (!written && fresh) posix::unlink(current.c_str());
}
