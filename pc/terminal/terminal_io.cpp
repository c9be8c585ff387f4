/*
 * Writes whole sequences to the terminal, builds cursor moves and asks for the window's size.
 */
#include "pc/terminal/terminal_io.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "pc/signals_held.h"
#include "pc/write_all.h"

bool write_fully(int fd, std::string_view text) {
  SignalsHeld held;  // a stop or an end restores the terminal between sequences, never inside one
  return write_all(fd, text.data(), text.size()) == 0;
}

void append_cursor_position(std::string& out, int column, int row) {
  out += "\033[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

TerminalSize terminal_size(int fd) {
  TerminalSize size;
  struct winsize w = {};
  // Leaving on a zero count also keeps the divisions below from dividing by zero.
  if (ioctl(fd, TIOCGWINSZ, &w) < 0 || w.ws_col == 0 || w.ws_row == 0) return size;
  size.columns = w.ws_col;
  size.rows = w.ws_row;
  // Whole pixels only: 1000 over 80 columns gives 12. A terminal that reports 0 pixels gives 0,
  // which is not plausible, so the cell size stays unknown.
  const int cell_width = w.ws_xpixel / w.ws_col, cell_height = w.ws_ypixel / w.ws_row;
  if (plausible_cell_size(cell_width, cell_height)) {
    size.cell_width = cell_width;
    size.cell_height = cell_height;
  }
  return size;
}
