/*
 * Removes a folder only if it is empty, and reports any failure as false instead of throwing.
 */
#include "folder_removal.h"

#include "file_seam.h"

#ifdef _WIN32
#include "windows_support.h"
#else
#include <unistd.h>
#endif

bool removeEmptyFolder(const std::string& path) {
  if (fileseam::shouldFail(FileOp::Delete, path.c_str())) return false;
#ifdef _WIN32
  return RemoveDirectoryW(widen(path).c_str()) != 0;
#else
  return ::rmdir(path.c_str()) == 0;
#endif
}
