/*
 * Writes whole texts to a terminal that may block or be handed back midway, builds cursor moves
 * and measures the window.
 */
#include "pc/terminal/terminal_io.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "pc/signals_held.h"
#include "pc/terminal/tty_state.h"

bool write_fully(int fd, std::string_view text) {
  const unsigned handovers = terminal_handovers();
  const int out = terminal_output_fd(fd);
  size_t done = 0;
  while (done < text.size()) {
    wait_for_foreground(fd);
    {
      SignalsHeld held;  // a stop or an end restores the terminal between writes, never inside one
      // Compared with signals held, so that no handover by a signal falls between this check and
      // the write; true, because the terminal is not gone.
      if (terminal_handovers() != handovers) return true;
      const ssize_t written = write(out, text.data() + done, text.size() - done);
      if (written > 0) {
        done += static_cast<size_t>(written);
        continue;
      }
      if (written == 0) return false;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    }
    // The hold ended with its block, so signals arrive during this wait; EINTR only leads round to
    // the handover check again.
    struct pollfd room = {out, POLLOUT, 0};
    if (poll(&room, 1, -1) < 0 && errno != EINTR) return false;
  }
  return true;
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
  if (ioctl(fd, TIOCGWINSZ, &w) < 0 || w.ws_col == 0 || w.ws_row == 0) return size;
  size.columns = w.ws_col;
  size.rows = w.ws_row;
  // 1920 pixels over 240 columns give 8; a terminal that reports 0 pixels gives 0, which is not
  // plausible, so the cell size stays 0.
  const int cell_width = w.ws_xpixel / w.ws_col, cell_height = w.ws_ypixel / w.ws_row;
  if (plausible_cell_size(cell_width, cell_height)) {
    size.cell_width = cell_width;
    size.cell_height = cell_height;
  }
  return size;
}
