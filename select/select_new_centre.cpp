/*
 * Runs the centre selection from the first cross-hair to the typed range. select_new_centre draws
 * both lines, loops on track_key until End, then stores the point and reads the range. The lines
 * are drawn by inverting the picture in place, so no copy of it is kept and a line is erased by
 * toggling it again at the same position.
 */
#include "select/select_new_centre.h"

#include "common/arith.h"
#include "common/read_extended_key.h"
#include "common/view_state.h"
#include "display/hercules_driver.h"
#include "fractal/render_view.h"
#include "pc/platform.h"
#include "select/crosshair_state.h"

namespace {

bool on_hercules() { return is_hercules_mode(view_state.display_mode); }
bool on_coarse_hercules() { return view_state.display_mode == mode_hercules_coarse; }

void invert_pixel(int16_t x, int16_t y) {
  // Colour 5 with an xor_mask of 15 becomes 10, and a second pass brings back 5.
  const int16_t c = get_pixel(x, y);
  set_colour(static_cast<int16_t>((c & 0xFF) ^ view_state.xor_mask));
  set_pixel(x, y);
}

// One arrow key: the line it moves is erased, moved by one within the grid and
// drawn again. Returns false for End.
bool track_key(CrossHair& cross, uint8_t code) {
  if (code == key::end) return false;
  for (const CrossMove& m : cross_moves) {
    if (m.key != code) continue;
    int16_t& position = m.vertical ? cross.col : cross.row;
    const int16_t last = static_cast<int16_t>((m.vertical ? cross.width : cross.height) - 1);
    auto toggle = m.vertical ? toggle_vertical_line : toggle_horizontal_line;
    // Erased before the move, as the toggle needs the old position. At an edge the line is toggled
    // twice in place and stays.
    toggle(position);
    position = held_within(position + m.delta, last);
    toggle(position);
  }
  return true;
}

// The new centre is the point under the crossing (see point_under_crossing).
void recentre(const CrossHair& cross) {
  ViewState& v = view_state;
  float& vertical = v.plane == plane_julia ? v.zi : v.ci;
  float& horizontal = v.plane == plane_julia ? v.zr : v.cr;
  // The references name the same fields this call reads as the old centre, so the point is worked
  // out once, before either is stored.
  const PlanePoint point = point_under_crossing(cross);
  vertical = store_float(point.vertical);
  horizontal = store_float(point.horizontal);
}

// Runs after recentre, so the pair belonging to the current plane already shows the new centre.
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
    // Column 13 is bit 0x04 of byte 1: the leftmost dot of a byte is its highest bit.
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (column % 8));
    const int16_t lines = static_cast<int16_t>(on_coarse_hercules() ? 2 * view_state.height : view_state.height);
    for (int16_t y = 0; y < lines; ++y) view_state.display_memory[hercules_scan_line_offset(y) + column / 8] ^= bit;
    return;
  }
  for (int16_t y = 0; y < view_state.height; ++y) invert_pixel(column, y);
}

void select_new_centre() {
  // A reference to the shared state, so each move track_key makes is visible there at once.
  CrossHair& cross = selection_progress.cross;
  cross = centred_cross_hair();
  toggle_horizontal_line(cross.row);
  toggle_vertical_line(cross.col);
  selection_progress.stage = SelectionStage::tracking;
  while (track_key(cross, read_extended_key())) {
  }
  recentre(cross);
  selection_progress.stage = SelectionStage::reading_range;
  report_and_read_range();
  selection_progress.stage = SelectionStage::idle;
}
