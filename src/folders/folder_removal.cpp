#include "folder_removal.h"

#include "posix_io.h"

bool removeEmptyFolder(const std::string& path) {
  return posix::rmdir(path.c_str()) == 0;
}
