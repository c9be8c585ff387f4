/*
 * Works out the selection's cross-hair grid, its moves and the plane point under it, without
 * drawing anything. cross_hair_after and moves_cross_hair both search cross_moves, so a change to
 * that table reaches both. The grid's size and the mapping back to the plane follow the display
 * mode in view_state, which has to stay the same between the two.
 */
#include "select/crosshair_state.h"

#include "common/arith.h"
#include "common/view_state.h"
#include "fractal/render_view.h"

SelectionProgress selection_progress;

const CrossMove cross_moves[4] = {
    {key::up, false, -1},    // row up
    {key::down, false, +1},  // row down
    {key::left, true, -1},   // column left
    {key::right, true, +1},  // column right
};

CrossHair centred_cross_hair() {
  const bool coarse = view_state.display_mode == mode_hercules_coarse;
  CrossHair cross;
  // Mode 21 has two dots per computed pixel each way: a view 174 high gives a grid of 348, with
  // the line starting at row 174.
  cross.height = static_cast<int16_t>(coarse ? 2 * view_state.height : view_state.height);
  cross.width = static_cast<int16_t>(coarse ? 2 * view_state.width : view_state.width);
  cross.row = static_cast<int16_t>(cross.height / 2);
  cross.col = static_cast<int16_t>(cross.width / 2);
  return cross;
}

int16_t held_within(int moved, int16_t last) {
  // `moved` is still an int here, so a step past an edge (-1, or last + 1) is caught before the
  // narrowing.
  return static_cast<int16_t>(moved < 0 ? 0 : moved > last ? last : moved);
}

CrossHair cross_hair_after(CrossHair cross, uint8_t code) {
  for (const CrossMove& m : cross_moves) {
    if (m.key != code) continue;
    int16_t& position = m.vertical ? cross.col : cross.row;
    const int16_t last = static_cast<int16_t>((m.vertical ? cross.width : cross.height) - 1);
    position = held_within(position + m.delta, last);
  }
  return cross;
}

// Outside mode 21 these are the renderer's row and column values for pixel
// (row, col); in mode 21 a grid step is half a computed pixel, the step halved
// before it multiplies the offset.
PlanePoint point_under_crossing(const CrossHair& cross) {
  const ViewState& v = view_state;
  const float vertical = v.plane == plane_julia ? v.zi : v.ci;
  const float horizontal = v.plane == plane_julia ? v.zr : v.cr;
  if (v.display_mode == mode_hercules_coarse) {
    // The centre is doubled into dots as well: with centre_row 87, row 176 gives dr = 2, which at
    // half a step each is one whole step.
    const int16_t dr = static_cast<int16_t>(cross.row - 2 * v.centre_row);
    const int16_t dc = static_cast<int16_t>(cross.col - 2 * v.centre_col);
    const auto s = widen(v.step) / 2.0;
    return {widen(dc) * s + horizontal, widen(vertical) - widen(dr) * s * v.aspect};
  }
  return {horizontal_value_wide(cross.col, v.centre_col, v.step, horizontal),
          vertical_value_wide(cross.row, v.centre_row, v.step, v.aspect, vertical)};
}

bool moves_cross_hair(uint8_t code) {
  for (const CrossMove& m : cross_moves)
    if (m.key == code) return true;
  return false;
}
