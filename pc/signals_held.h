// The signals of the program's signal policy that come from outside a thread
// (a kill, the terminal, a timer) rather than from its own fault, and holding
// them away from a thread for a scope. Async-signal-safe.
#pragma once

#include <signal.h>

#include <thread>
#include <utility>

// Fills `set` with every signal but the faults a thread causes itself
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXFSZ): those
// must be taken by the thread that caused them.
void asynchronous_signals(sigset_t& set);
bool is_asynchronous_signal(int signal_number);

// Holds the asynchronous signals away from the calling thread for its scope,
// so that a handler never writes into the middle of a sequence being written,
// or between a change of the terminal's modes and the note of it.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Starts a thread that holds the asynchronous signals away for its whole life
// (a new thread takes the signal mask of the one starting it), so that they
// come only to the threads that handle them: a stop, a continue or an end is
// never taken on a worker, nor by its default action there while the handler
// that raises it again has put the default back for a moment.
template <class Body>
std::thread thread_without_signals(Body&& body) {
  const SignalsHeld held;
  return std::thread(std::forward<Body>(body));
}
