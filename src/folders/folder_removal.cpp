/*
 * Removes a folder by a single rmdir, which itself refuses non-empty ones.
 */
#include "folder_removal.h"

#include "system_calls.h"

bool removeEmptyFolder(const std::string& path) {
  return sys::rmdir(path.c_str()) == 0;
}
