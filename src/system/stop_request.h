#pragma once

// A request to stop the run that reaches the program from outside: SIGINT (Ctrl+C), SIGTERM,
// SIGHUP (the terminal went away); on Windows Ctrl+C, Ctrl+Break, the console closed, logoff and
// shutdown. The handler only notes the request. The run stops at its next safe point, where a
// thrown Stopped unwinds through every staged file and lock it holds, so that nothing is left
// behind and nothing is saved. A save whose journal is written has no safe point left: its
// commit is completed first.

// Thrown at a safe point after a stop request. Not a std::exception on purpose: no handler of
// failures may take it for one and carry on.
class Stopped {
 public:
  explicit Stopped(int signal) : signal_(signal) {}
  // The request as a POSIX signal number (SIGHUP 1, SIGINT 2, SIGTERM 15), on Windows as well.
  int signal() const { return signal_; }
  // What a shell expects of a program ended by that signal: 128 and its number.
  int exitStatus() const { return 128 + signal_; }

 private:
  int signal_;
};

namespace stoprequest {
constexpr int kHangup = 1;
constexpr int kInterrupt = 2;
constexpr int kTerminate = 15;

// Routes the system's requests to request(). A signal the program was started to ignore (nohup,
// a script's background job) stays ignored. A question waiting for its answer at the terminal
// returns when a request comes, so that it does not hold the run.
void installHandlers();
// Notes a request; async-signal-safe. The first one counts.
void request(int signal) noexcept;
// The signal of the pending request, 0 when there is none.
int pending() noexcept;
// Forgets a request: for tests, which request and stop within one process.
void clear() noexcept;
// A safe point: throws Stopped when a request is pending.
void checkpoint();
}  // namespace stoprequest
