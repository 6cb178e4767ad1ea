#include "stop_request.h"

#include <atomic>

namespace {
// Set from a signal handler (or, on Windows, the console's handler thread): only a lock-free
// atomic may be touched there.
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

namespace stoprequest {
void request(int signal) noexcept {
  int none = 0;
  pendingSignal.compare_exchange_strong(none, signal);
}

int pending() noexcept {
  return pendingSignal.load();
}

void clear() noexcept {
  pendingSignal.store(0);
}

void checkpoint() {
  if (const int signal = pending(); signal != 0) throw Stopped(signal);
}
}  // namespace stoprequest
