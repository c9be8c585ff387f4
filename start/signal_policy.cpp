#include "start/signal_policy.h"

#if defined(__EMSCRIPTEN__)

// The browser sends the program no signals and it has no terminal to restore.
void install_signal_policy() {}

#else

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>

#include "pc/signals_held.h"
#ifdef CPLANE_HAVE_TERMINAL
#include "pc/terminal/signals.h"
#include "pc/terminal/tty_state.h"
#endif

namespace {

// Signals whose default action ends the process.
constexpr int ending_signals[] = {
    SIGINT,   // Ctrl-C
    SIGQUIT,  // Ctrl-backslash
    SIGTERM,  // kill
    SIGHUP,   // terminal closed
    SIGABRT,  // abort(), an exception nobody caught
    SIGSEGV,  // faults: the process ends (and dumps core) as it would have
    SIGBUS,
    SIGFPE,
    SIGILL,
    SIGTRAP,
    SIGSYS,
    SIGXCPU,  // resource limits
    SIGXFSZ,
    SIGALRM,  // timers and user signals nobody here asked for
    SIGVTALRM,
    SIGPROF,
    SIGUSR1,
    SIGUSR2,
    SIGPWR,
    SIGIO,  // also SIGPOLL
    SIGSTKFLT,
};

// Signals whose default action stops the process: the keyboard's stop, and
// the terminal's for a background job that reads or writes.
constexpr int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

pthread_t main_thread;

// A continue that came to another thread, for the main thread to take. It is
// never sent on as SIGCONT: each SIGCONT sent is a continue of its own, which
// discards the stop signals pending, so that a stop asked for since the first
// (a Ctrl-Z right after `fg`) would be lost, and the program would go on running.
std::atomic<bool> continue_handed_over{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Keeps errno for the code a handler interrupted, which may stand between a
// call that failed and its reading of errno.
struct ErrnoKept {
  int saved = errno;
  ~ErrnoKept() { errno = saved; }
};

void restore_terminal() {
#ifdef CPLANE_HAVE_TERMINAL
  restore_tty();
#endif
}

// A signal that does not belong to the thread it came to goes to the main
// thread; true when it was passed on. A continue is passed on as a note and a
// SIGWINCH, which has no effect on the process's stops and also asks for the
// screen to be drawn again.
bool passed_to_main_thread(int signal_number) {
  if (!is_asynchronous_signal(signal_number) || pthread_equal(pthread_self(), main_thread)) return false;
  if (signal_number == SIGCONT) {
    continue_handed_over.store(true);
    signal_number = SIGWINCH;
  }
  pthread_kill(main_thread, signal_number);
  return true;
}

// Raises the signal again with its default action, unblocked in this thread.
void raise_with_default_action(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

void install(int signal_number, void (*handler)(int));

extern "C" void on_ending(int signal_number) {
  if (passed_to_main_thread(signal_number)) return;
  restore_terminal();
  raise_with_default_action(signal_number);
}

extern "C" void on_stop(int signal_number) {
  const ErrnoKept kept;
  if (passed_to_main_thread(signal_number)) return;
#ifdef CPLANE_HAVE_TERMINAL
  hand_back_terminal_for_stop();
#endif
  raise_with_default_action(signal_number);
  // Continued (or never stopped: an orphaned process group ignores the stop).
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_BLOCK, &only, nullptr);
  install(signal_number, on_stop);
#ifdef CPLANE_HAVE_TERMINAL
  take_terminal_after_stop();
#endif
}

extern "C" void on_continue(int signal_number) {
  const ErrnoKept kept;
  if (passed_to_main_thread(signal_number)) return;
#ifdef CPLANE_HAVE_TERMINAL
  // Also after a stop that on_stop did not see (SIGSTOP), or one whose
  // continue left the job in the background.
  take_terminal_after_stop();
#endif
}

extern "C" void on_redraw(int signal_number) {
  const ErrnoKept kept;
  if (passed_to_main_thread(signal_number)) return;
  if (continue_handed_over.exchange(false)) {
    on_continue(SIGCONT);
    return;
  }
#ifdef CPLANE_HAVE_TERMINAL
  request_redraw();
#endif
}

// A signal ignored when the program started (nohup, a limit that should make
// writes fail instead of killing) stays ignored, as the starter asked.
void install(int signal_number, void (*handler)(int)) {
  struct sigaction before = {};
  if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);  // one handler at a time
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void install_signal_policy() {
  main_thread = pthread_self();
  for (int s : ending_signals) install(s, on_ending);
  for (int s : stop_signals) install(s, on_stop);
  install(SIGCONT, on_continue);
  install(SIGWINCH, on_redraw);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

#endif  // __EMSCRIPTEN__
