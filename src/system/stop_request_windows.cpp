// Stop requests on Windows: the console's control events, told as the POSIX signals a user of
// the command line knows from other systems.
#include "stop_request.h"
#include "windows_support.h"

namespace {
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      stoprequest::request(stoprequest::kInterrupt);
      return TRUE;  // the run goes on to its next safe point
    case CTRL_CLOSE_EVENT:
      stoprequest::request(stoprequest::kHangup);
      break;
    default:  // logoff, shutdown
      stoprequest::request(stoprequest::kTerminate);
      break;
  }
  // Windows ends the process once this handler returns (at the latest a few seconds later): the
  // run uses that time to reach its safe point and leave, which ends this thread with it.
  Sleep(INFINITE);
  return TRUE;
}
}  // namespace

void stoprequest::installHandlers() {
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
