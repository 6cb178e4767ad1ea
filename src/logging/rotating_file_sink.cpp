#include "rotating_file_sink.h"

#include <fcntl.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "file_error.h"
#include "file_services.h"
#include "system_calls.h"

namespace {
// Appends bytes to a file opened for appending; false on any failure.
bool writeAll(int fd, const std::string& data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    const ssize_t n = sys::write(fd, p, left);
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Deletes or renames without a word when that fails: a generation that cannot be moved stays
// where it is, and the ones after it are moved all the same.
void deleteQuietly(const std::string& path) {
  try {
    deleteFile(path);
  } catch (const FileError&) {
  }
}
bool renamedQuietly(const std::string& from, const std::string& to) {
  try {
    renameFile(from, to);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

// What a log file's name holds. Anything but a plain file (a link above all, which Windows opens
// as such despite O_NOFOLLOW) is left alone.
enum class Holds { Nothing, PlainFile, Other };
Holds whatIsAt(const std::string& path) {
  sys::Status st;
  if (sys::lstat(path.c_str(), st) != 0) return Holds::Nothing;
  return st.type == sys::Status::Type::Regular ? Holds::PlainFile : Holds::Other;
}
}  // namespace

RotatingFileSink::RotatingFileSink(LogPaths paths, LogLineFormat format)
    : paths_(std::move(paths)), format_(std::move(format)) {}

void RotatingFileSink::write(const Text& text, const std::string& extension, RotationLimits limits,
                             bool force) {
  try {
    append(text, extension, rotate(extension, limits, force));
  } catch (const std::exception&) {
    // The caller never hears of the log: whatever went wrong, the line is lost.
  }
}

bool RotatingFileSink::rotate(const std::string& extension, RotationLimits limits, bool force) {
  const std::string current = paths_.current(extension);
  if (whatIsAt(current) != Holds::PlainFile) return false;
  // Measured through an open, as every other file access, so that the seam sees it.
  const int fd = sys::open(current.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  sys::Status st;
  const bool measured = sys::fstat(fd, st) == 0;
  if (sys::close(fd) != 0 || !measured) return false;
  if (!limits.due(st.size, force)) return st.type == sys::Status::Type::Regular;
  // Each generation there is moves up one, from the oldest down; the oldest kept is dropped, and
  // so is one that cannot move (the one below would take its name). Only the generations that
  // are there are touched: trying every name up to the count would cost that many calls a line.
  std::vector<int> present;
  try {
    for (const std::string& name : listFolderNames(paths_.folder()))
      if (const auto i = paths_.generationNumber(name, extension); i && *i <= limits.fileCount)
        present.push_back(*i);
  } catch (const FileError&) {
    return false;
  }
  std::sort(present.begin(), present.end(), std::greater<>());
  for (const int i : present) {
    const std::string gen = paths_.generation(i, extension);
    if (i == limits.fileCount || !renamedQuietly(gen, paths_.generation(i + 1, extension)))
      deleteQuietly(gen);
  }
  renamedQuietly(current, paths_.generation(1, extension));
  return false;
}

void RotatingFileSink::append(const Text& text, const std::string& extension, bool currentStays) {
  if (!currentStays) {
    try {
      createFolders(paths_.folder());
    } catch (const FileError&) {
      return;
    }
  }
  const std::string current = paths_.current(extension);
  // A link under the log's name is never followed: the line would grow a file elsewhere (made
  // there by whoever may write the log folder). The line is lost instead, as any line that
  // cannot be written.
  const Holds before = currentStays ? Holds::PlainFile : whatIsAt(current);
  if (before == Holds::Other) return;
  const bool fresh = before == Holds::Nothing;
  std::string out = fresh ? LogLineFormat::header() : std::string();
  out += format_.line(text);
  // Not waiting: a FIFO of that name without a reader must not hold the program up.
  const int fd =
      sys::open(current.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW, 0666);
  if (fd < 0) return;
  // Header and line go out together. A new file that did not get them is removed again, so that
  // the next line begins it afresh with its header.
  const bool written = writeAll(fd, out);
  sys::close(fd);
  if (!written && fresh) sys::unlink(current.c_str());
}
