// Draws the emulated monitor's graphics picture in the terminal's (alternate)
// screen, centred and fitted with the 4:3 shape: as half blocks, where only
// the cells that changed are sent, or as one sixel or kitty image, sent again
// whenever the fitted picture changes.
#pragma once

#include <string>

#include "pc/terminal/graphics_choice.h"
#include "pc/terminal/half_blocks.h"
#include "pc/indexed_frame.h"
#include "pc/terminal/terminal_io.h"

class GraphicsScreen {
 public:
  // `fallback_cell_*`: the cell size in pixels when the terminal does not tell it.
  GraphicsScreen(GraphicsChoice choice, int fallback_cell_width, int fallback_cell_height);

  // The terminal's size changed (or is first known); the next draw sends all.
  void set_size(const TerminalSize& size);
  // Forgets what was drawn: the next draw sends all.
  void forget();

  // Appends to `out` what brings the screen from the last drawn picture to `frame`.
  void draw(const IndexedFrame& frame, std::string& out);

  GraphicsKind kind() const { return choice_.kind; }

 private:
  void draw_half_blocks(const IndexedFrame& frame, std::string& out);
  void draw_image(const IndexedFrame& frame, std::string& out);

  GraphicsChoice choice_;
  TerminalSize size_;
  int fallback_cell_width_;
  int fallback_cell_height_;
  HalfBlockRenderer half_blocks_;
  IndexedFrame last_image_;
  bool image_shown_ = false;
};
