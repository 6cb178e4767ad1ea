// The drive letters Windows knows, each as its root ("C:\").
#include "drives.h"
#include "windows_support.h"

std::vector<std::string> driveRoots() {
  std::vector<std::string> roots;
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i)
    if (mask & (1u << i)) roots.push_back(std::string(1, static_cast<char>('A' + i)) + ":\\");
  return roots;
}
