// cplane-poster: a print's view as a poster or a film. A stop signal (Ctrl-C,
// a kill, a hang-up) ends the drawing cleanly, then ends the process by the
// same signal.
#include <signal.h>

#include <atomic>

#include "poster/poster_tool.h"

namespace {
std::atomic<int> stop_signal{0};

void note_stop(int signal_number) { stop_signal.store(signal_number); }
}  // namespace

int main(int argc, char** argv) {
  struct sigaction action {};
  action.sa_handler = note_stop;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  const int status = run_poster_tool(argc, argv, stop_signal);
  if (const int signal_number = stop_signal.load(); signal_number != 0 && status < 0) {
    signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
  return status < 0 ? 1 : status;
}
