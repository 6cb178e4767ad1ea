#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// File services of the operating system, all through the fault seam. Paths are native
// (UTF-8 bytes on this system); failures throw FileError unless the function says otherwise.

// True for an existing file that is not a folder.
bool fileExists(const std::string& path);
// True for an existing folder.
bool folderExists(const std::string& path);
// Size in bytes; throws FileError.
std::uint64_t fileSize(const std::string& path);

void deleteFile(const std::string& path);
void renameFile(const std::string& from, const std::string& to);
// Creates one folder; its parent must exist.
void createFolder(const std::string& path);
// Creates a folder with every missing folder above it.
void createFolders(const std::string& path);
// Copies a file; an existing target is replaced atomically (see AtomicFileWriter).
void copyFile(const std::string& from, const std::string& to);

// The folder part of a path, without the trailing separator ("" when there is none).
std::string folderOf(const std::string& path);
// The file name part of a path.
std::string fileNameOf(const std::string& path);

// Writes a file so that it is either left as it was or replaced whole: the data go into a
// temporary file with a unique name in the same folder, every write is checked for short
// writes, the temporary file is synced, closed and renamed over the old name, and the folder is
// synced. Any failure before the rename removes the temporary file. The old file's permission
// bits are kept.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void write(const void* data, std::size_t size);
  void commit();

 private:
  void discard() noexcept;
  void writeBuffered(const char* p, std::size_t size);
  std::size_t writeDirect(const char* p, std::size_t size);
  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool committed_ = false;
  std::uint64_t written_ = 0;
};

// One AtomicFileWriter pass for a file held in memory.
void writeFileAtomically(const std::string& path, const void* data, std::size_t size);
