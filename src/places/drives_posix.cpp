// The mounted volumes, as the kernel lists them for this process.
#include <algorithm>

#include "drives.h"
#include "file_services.h"
#include "program_places.h"

std::vector<std::string> driveRoots() {
  std::vector<std::string> roots{"/"};
  // Single files mounted into place (a container's /etc/hosts) hold no folders.
  for (const std::string& point : mountPointsFromTable(readTextOrNothing("/proc/self/mounts")))
    if (folderExists(point)) roots.push_back(point);
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  return roots;
}
