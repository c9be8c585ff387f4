#include "select/select_new_centre.h"

#include "common/arith.h"
#include "common/read_extended_key.h"
#include "common/view_state.h"
#include "display/hercules_driver.h"
#include "display/platform.h"
#include "fractal/render_view.h"

namespace {

bool on_hercules() { return is_hercules_mode(view_state.display_mode); }
bool on_coarse_hercules() { return view_state.display_mode == mode_hercules_coarse; }

void invert_pixel(int16_t x, int16_t y) {
  const int16_t c = get_pixel(x, y);
  set_colour(static_cast<int16_t>((c & 0xFF) ^ view_state.xor_mask));
  set_pixel(x, y);
}

struct Cross {
  int16_t height, width;  // the grid
  int16_t row, col;
};

// One arrow key: the line it moves is erased, moved by one within the grid and
// drawn again. Returns false for End.
bool track_key(Cross& cross, uint8_t code) {
  struct Move {
    uint8_t key;
    bool vertical;  // moves the vertical line (the column)
    int delta;
  };
  static const Move moves[] = {
      {key::up, false, -1},    // row up
      {key::down, false, +1},  // row down
      {key::left, true, -1},   // column left
      {key::right, true, +1},  // column right
  };
  if (code == key::end) return false;
  for (const Move& m : moves) {
    if (m.key != code) continue;
    int16_t& position = m.vertical ? cross.col : cross.row;
    const int16_t last = static_cast<int16_t>((m.vertical ? cross.width : cross.height) - 1);
    auto toggle = m.vertical ? toggle_vertical_line : toggle_horizontal_line;
    toggle(position);
    const int moved = position + m.delta;
    position = static_cast<int16_t>(moved < 0 ? 0 : moved > last ? last : moved);
    toggle(position);
  }
  return true;
}

// The new centre is the point under the crossing: outside mode 21 these are the
// renderer's row and column values for pixel (row, col); in mode 21 a grid step
// is half a computed pixel.
void recentre(const Cross& cross) {
  ViewState& v = view_state;
  float& vertical = v.plane == plane_julia ? v.zi : v.ci;
  float& horizontal = v.plane == plane_julia ? v.zr : v.cr;
  if (on_coarse_hercules()) {
    const int16_t dr = static_cast<int16_t>(cross.row - 2 * v.centre_row);
    const int16_t dc = static_cast<int16_t>(cross.col - 2 * v.centre_col);
    const auto s = widen(v.step) / 2.0;
    vertical = store_float(widen(vertical) - widen(dr) * s * v.aspect);
    horizontal = store_float(widen(dc) * s + horizontal);
  } else {
    vertical = vertical_value(cross.row, v.centre_row, v.step, v.aspect, vertical);
    horizontal = horizontal_value(cross.col, v.centre_col, v.step, horizontal);
  }
}

void report_and_read_range() {
  set_video_mode(-1);
  clear_screen(0);
  console_printf("\n\n\n\tThe parameters of the central pixel are:");
  console_printf("\n\n\t\tZr = %f", static_cast<double>(view_state.zr));
  console_printf("\n\n\t\tZi = %f", static_cast<double>(view_state.zi));
  console_printf("\n\n\t\tCr = %f", static_cast<double>(view_state.cr));
  console_printf("\n\n\t\tCi = %f", static_cast<double>(view_state.ci));
  console_printf("\n\n\n\n\tEnter range ");
  console_read_real(view_state.range);
  clear_screen(0);
}

}  // namespace

void toggle_horizontal_line(int16_t row) {
  if (on_hercules()) {
    uint8_t* line = view_state.display_memory + hercules_scan_line_offset(row);
    for (int b = 0; b < hercules_bytes_per_line; ++b) line[b] ^= 0xFF;
    return;
  }
  for (int16_t x = 0; x < view_state.width; ++x) invert_pixel(x, row);
}

void toggle_vertical_line(int16_t column) {
  if (on_hercules()) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (column % 8));
    const int16_t lines = static_cast<int16_t>(on_coarse_hercules() ? 2 * view_state.height : view_state.height);
    for (int16_t y = 0; y < lines; ++y) view_state.display_memory[hercules_scan_line_offset(y) + column / 8] ^= bit;
    return;
  }
  for (int16_t y = 0; y < view_state.height; ++y) invert_pixel(column, y);
}

void select_new_centre() {
  const bool coarse = on_coarse_hercules();
  Cross cross;
  cross.height = static_cast<int16_t>(coarse ? 2 * view_state.height : view_state.height);
  cross.width = static_cast<int16_t>(coarse ? 2 * view_state.width : view_state.width);
  cross.row = static_cast<int16_t>(cross.height / 2);
  cross.col = static_cast<int16_t>(cross.width / 2);
  toggle_horizontal_line(cross.row);
  toggle_vertical_line(cross.col);
  while (track_key(cross, read_extended_key())) {
  }
  recentre(cross);
  report_and_read_range();
}
