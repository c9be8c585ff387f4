#include "pc/terminal/signals.h"

#include <signal.h>

#include <atomic>

#include "pc/terminal/tty_state.h"

namespace {

std::atomic<bool> redraw_requested{false};
std::atomic<bool> installed{false};

// Signals that end the process by default; the terminal is restored first.
const int terminating_signals[] = {
    SIGINT,   // Ctrl-C
    SIGQUIT,  // Ctrl-backslash
    SIGTERM,  // kill
    SIGHUP,   // terminal closed
    SIGABRT,  // abort(), an exception nobody caught
    SIGSEGV,  // faults: the process ends (and dumps core) as it would have
    SIGBUS,
    SIGFPE,
    SIGILL,
};

void on_terminating(int signal_number) {
  restore_tty();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

void on_suspend(int) {
  restore_tty();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  // Unblock the stop while still in this handler so that raise() stops here.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Resumed.
  action.sa_handler = on_suspend;
  sigaction(SIGTSTP, &action, nullptr);
  reenter_raw_mode();
  redraw_requested.store(true);
}

void on_redraw(int) { redraw_requested.store(true); }

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_terminal_signal_handlers() {
  if (installed.exchange(true)) return;
  for (int s : terminating_signals) install(s, on_terminating);
  install(SIGTSTP, on_suspend);
  install(SIGWINCH, on_redraw);
  install(SIGCONT, on_redraw);
}

bool take_redraw_request() { return redraw_requested.exchange(false); }
