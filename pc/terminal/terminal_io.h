// Small helpers over the terminal's file descriptors.
#pragma once

#include <string>
#include <string_view>

// Writes all of `text`, retrying after signals; false when the terminal is gone.
// Never in the background: the program waits, stopped, until it is the
// foreground again (wait_for_foreground). While the terminal takes no output
// the program waits with every signal deliverable, so that an end or a stop
// is not held up; text begun before a stop handed the terminal back is left
// unfinished (the screen is drawn anew after the continue).
bool write_fully(int fd, std::string_view text);

// Appends the sequence that moves the cursor to the 0-based (`column`, `row`).
void append_cursor_position(std::string& out, int column, int row);

struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int cell_width = 0;  // pixels; 0 when the terminal does not say
  int cell_height = 0;
};

// Whether a terminal may really have cells of this size in pixels: 1 to 512
// each way (a very large font on an 8K screen stays well within). Answers
// outside are ignored, as if the terminal had not told.
inline constexpr int largest_cell_pixels = 512;
constexpr bool plausible_cell_size(int width, int height) {
  return width >= 1 && width <= largest_cell_pixels && height >= 1 && height <= largest_cell_pixels;
}

// The size of the terminal on `fd`; 80 x 24 when it cannot be asked. The
// cell size only when the window-size call gives a plausible one.
TerminalSize terminal_size(int fd);
