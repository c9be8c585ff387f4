// A copy of what the monitor shows at one moment, standing on its own: the
// text screen's cells and cursor, or the graphics picture as colour indices
// with the colours shown (the Hercules frame decoded: 0 dark, 1 lit). The
// presentations draw it, on any thread, and the screen print writes it.
#pragma once

#include <array>

#include "pc/console.h"
#include "pc/indexed_frame.h"
#include "pc/monitor.h"

struct MonitorFrame {
  Shown shown = Shown::text;
  // Graphics and Hercules: the picture, empty for the text screen. Its
  // palette's first `colours` entries are the mode's (4 in mode 4, else 16;
  // 2 for Hercules); the others are black.
  IndexedFrame picture;
  int colours = 0;
  // Text: the cells (code page 437) row by row, and the cursor.
  std::array<char, Console::rows * Console::cols> cells{};
  int cursor_row = 0, cursor_col = 0;
};

// Copies what `monitor` shows now into `frame`, reusing its storage. A lit
// Hercules dot shows in `lit_dot`: the monitor's phosphor for a presentation,
// white for a print.
void capture_frame(const Monitor& monitor, Rgb lit_dot, MonitorFrame& frame);
