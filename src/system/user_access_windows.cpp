// Who may write a folder, on Windows: the system keeps no owner numbers (see userName), so every
// file of a folder counts as its owner's.
#include "system_calls.h"

namespace sys {
int userMayWrite(const char*, std::uint32_t) {
  return 1;
}
}  // namespace sys
