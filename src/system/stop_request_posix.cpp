// Stop requests on POSIX systems: SIGINT, SIGTERM and SIGHUP.
#include <signal.h>

#include <initializer_list>

#include "stop_request.h"

static_assert(SIGHUP == stoprequest::kHangup && SIGINT == stoprequest::kInterrupt &&
              SIGTERM == stoprequest::kTerminate);

namespace {
extern "C" void onStopSignal(int signal) {
  stoprequest::request(signal);
}
}  // namespace

void stoprequest::installHandlers() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    struct sigaction on {};
    on.sa_handler = onStopSignal;
    sigemptyset(&on.sa_mask);
    // Without SA_RESTART a read from the terminal returns on the signal: a question being
    // asked ends, and the run reaches its next safe point.
    on.sa_flags = 0;
    sigaction(signal, &on, nullptr);
  }
}
