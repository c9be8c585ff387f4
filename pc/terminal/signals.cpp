#include "pc/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "pc/terminal/tty_state.h"

namespace {

std::atomic<bool> redraw_requested{false};
std::atomic<bool> raw_before_stop{false};
// The pipe of redraw_request_fd(): a byte written with each request.
std::atomic<int> request_read_end{-1};
std::atomic<int> request_write_end{-1};

static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void hand_back_terminal_for_stop() {
  // A second stop before the terminal was taken again keeps the first one's note.
  if (suspend_tty()) raw_before_stop.store(true);
}

void take_terminal_after_stop() {
  if (raw_before_stop.load() && resume_tty()) raw_before_stop.store(false);
  request_redraw();
}

void request_redraw() {
  redraw_requested.store(true);
  const int write_end = request_write_end.load();
  const char byte = 1;
  // A full pipe is readable already.
  if (write_end >= 0 && write(write_end, &byte, 1) < 0) {
  }
}

bool take_redraw_request() {
  // Emptied before the note is taken: a request that comes between leaves
  // the pipe readable for the next wait, never a note without a byte.
  const int read_end = request_read_end.load();
  char bytes[64];
  if (read_end >= 0)
    while (read(read_end, bytes, sizeof bytes) > 0) {
    }
  return redraw_requested.exchange(false);
}

int redraw_request_fd() {
  if (request_read_end.load() < 0) {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) < 0) return -1;
    request_write_end.store(ends[1]);
    request_read_end.store(ends[0]);
    if (redraw_requested.load()) request_redraw();
  }
  return request_read_end.load();
}
