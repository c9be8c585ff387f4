#include "pc/terminal/signals.h"

#include <atomic>

#include "pc/terminal/tty_state.h"

namespace {

std::atomic<bool> redraw_requested{false};
std::atomic<bool> raw_before_stop{false};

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

void request_redraw() { redraw_requested.store(true); }

bool take_redraw_request() { return redraw_requested.exchange(false); }
