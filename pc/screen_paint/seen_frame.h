// What a presentation that copies the whole frame (the window, the page) saw of
// the monitor at its last copy, so that it copies a frame only when the screen
// may have changed. The video adapter and the console count their changes;
// Hercules memory is written directly, without a count, so a Hercules screen is
// never taken as unchanged.
#pragma once

#include <cstdint>

#include "pc/monitor.h"

class SeenFrame {
 public:
  // True when the monitor shows the same as at the last call (never at the
  // first call, never for a Hercules screen); otherwise remembers what it shows
  // now and returns false.
  bool unchanged(const Monitor& monitor) {
    const Seen now{monitor.shown(), monitor.video().changes(), monitor.console().changes()};
    if (now == seen_ && now.shown != Shown::hercules) return true;
    seen_ = now;
    return false;
  }

 private:
  struct Seen {
    Shown shown = Shown::text;
    uint64_t video = ~0ull, console = ~0ull;  // no count yet
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  Seen seen_;
};
