// The signal policy's hand-over of a continue that comes to another thread
// than the main one, run in a child process of its own: the policy stays
// installed there, and the signals it leaves pending never act.
#include "start/signal_policy.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "pc/signals_held.h"

namespace {

enum class StopSent { to_the_main_thread, to_the_process };

// Ends the child process: 0 when a stop pending while the main thread holds
// its signals (as while it writes) is still pending after another thread took
// a continue that came before it; 1 when the hand-over discarded it, 2 when the
// stop was never pending. The child ends still holding them.
[[noreturn]] void exit_with_stop_left_pending_by_a_continue_on_another_thread(StopSent sent) {
  install_signal_policy();
  struct sigaction continue_action = {};
  sigaction(SIGCONT, nullptr, &continue_action);
  SignalsHeld held;
  if (sent == StopSent::to_the_main_thread) {
    pthread_kill(pthread_self(), SIGTSTP);
  } else {
    kill(getpid(), SIGTSTP);  // every thread holds it: it waits for the process
  }
  sigset_t pending;
  sigpending(&pending);
  if (!sigismember(&pending, SIGTSTP)) _exit(2);
  // The continue's handler on another thread, as when the kernel gave it that
  // thread: the continue itself has happened before the stop was sent.
  std::thread other([&] { continue_action.sa_handler(SIGCONT); });
  other.join();
  sigpending(&pending);
  _exit(sigismember(&pending, SIGTSTP) ? 0 : 1);
}

TEST(SignalPolicy, AContinueHandedToTheMainThreadKeepsALaterStop) {
  for (StopSent sent : {StopSent::to_the_main_thread, StopSent::to_the_process}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) exit_with_stop_left_pending_by_a_continue_on_another_thread(sent);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << (sent == StopSent::to_the_main_thread ? "to the main thread" : "to the process")
                                      << (WEXITSTATUS(status) == 1 ? ": the stop was discarded" : "");
  }
}

}  // namespace
