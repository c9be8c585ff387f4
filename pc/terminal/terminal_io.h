// Small blocking helpers over the terminal's file descriptors.
#pragma once

#include <string_view>

// Writes all of `text`, retrying after signals; false when the terminal is gone.
bool write_fully(int fd, std::string_view text);

struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int cell_width = 0;  // pixels; 0 when the terminal does not say
  int cell_height = 0;
};

// The size of the terminal on `fd`; 80 x 24 when it cannot be asked.
TerminalSize terminal_size(int fd);
