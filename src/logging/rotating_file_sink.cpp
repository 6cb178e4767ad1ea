#include "rotating_file_sink.h"

#include <fcntl.h>

#include "file_error.h"
#include "file_services.h"
#include "posix_io.h"

namespace {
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

// Deletes or renames without a word when that fails: a generation that cannot be moved stays
// where it is, and the ones after it are moved all the same.
void deleteQuietly(const std::string& path) {
  try {
    deleteFile(path);
  } catch (const FileError&) {
  }
}
void renameQuietly(const std::string& from, const std::string& to) {
  try {
    renameFile(from, to);
  } catch (const FileError&) {
  }
}
}  // namespace

RotatingFileSink::RotatingFileSink(LogPaths paths, LogLineFormat format)
    : paths_(std::move(paths)), format_(std::move(format)) {}

void RotatingFileSink::write(const Text& text, const std::string& extension, RotationLimits limits,
                             bool force) {
  try {
    rotate(extension, limits, force);
    append(text, extension);
  } catch (const std::exception&) {
    // The caller never hears of the log: whatever went wrong, the line is lost.
  }
}

void RotatingFileSink::rotate(const std::string& extension, RotationLimits limits, bool force) {
  const std::string current = paths_.current(extension);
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
  if (!limits.due(size, force)) return;
  for (int i = limits.fileCount; i >= 1; --i) {
    const std::string gen = paths_.generation(i, extension);
    if (fileExists(gen)) deleteQuietly(gen);
    renameQuietly(i > 1 ? paths_.generation(i - 1, extension) : current, gen);
  }
}

void RotatingFileSink::append(const Text& text, const std::string& extension) {
  try {
    createFolders(paths_.folder());
  } catch (const FileError&) {
    return;
  }
  const std::string current = paths_.current(extension);
  const bool fresh = !fileExists(current);
  std::string out = fresh ? LogLineFormat::header() : std::string();
  out += format_.line(text);
  // Not waiting: a FIFO of that name without a reader must not hold the program up.
  const int fd = posix::open(current.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0666);
  if (fd < 0) return;
  // Header and line go out together. A new file that did not get them is removed again, so that
  // the next line begins it afresh with its header.
  const bool written = writeAll(fd, out);
  posix::close(fd);
  if (!written && fresh) posix::unlink(current.c_str());
}
