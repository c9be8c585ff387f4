/*
 * Blocks the signals that are not a thread's own faults while a SignalsHeld lives.
 */
#include "pc/signals_held.h"

#include <pthread.h>

namespace {

constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGXFSZ};

}  // namespace

void asynchronous_signals(sigset_t& set) {
  sigfillset(&set);
  for (int fault : fault_signals) sigdelset(&set, fault);
}

bool is_asynchronous_signal(int signal_number) {
  for (int fault : fault_signals)
    if (signal_number == fault) return false;
  return true;
}

SignalsHeld::SignalsHeld() {
  sigset_t held;
  asynchronous_signals(held);
  pthread_sigmask(SIG_BLOCK, &held, &before_);
}

// Putting the saved mask back, rather than unblocking, lets scopes nest: the inner one's end
// leaves the outer one's signals blocked.
SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
