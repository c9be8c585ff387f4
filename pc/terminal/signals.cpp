/*
 * Keeps two lock-free flags that signal handlers may touch: one asks for a redraw, one remembers
 * across a stop whether the terminal was taken.
 */
#include "pc/terminal/signals.h"

#include <atomic>

#include "pc/terminal/tty_state.h"

namespace {

std::atomic<bool> redraw_requested{false};
std::atomic<bool> raw_before_stop{false};

static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void hand_back_terminal_for_stop() { raw_before_stop.store(suspend_tty()); }

void take_terminal_after_stop() {
  // The exchange clears the flag, so a second continue resumes nothing.
  if (raw_before_stop.exchange(false)) resume_tty();
  request_redraw();
}

void request_redraw() { redraw_requested.store(true); }

bool take_redraw_request() { return redraw_requested.exchange(false); }
