// The cross-hair while a selection runs, kept where a readout can see it: its
// grid, where it stands, how each arrow key moves it, and the point of the
// plane under its crossing, as the re-centring takes it.
#pragma once

#include <cstdint>

#include "common/arith.h"

// A grid (the picture's pixels; in mode 21 the adapter's 720 x 348 dots) and
// the position of the two lines on it, 0 <= row < height, 0 <= col < width.
struct CrossHair {
  int16_t height = 0, width = 0;
  int16_t row = 0, col = 0;
};

enum class SelectionStage : uint8_t {
  idle,          // no selection running
  tracking,      // the cross-hair is shown and follows the arrow keys
  reading_range  // the new centre is taken; the text screen asks for the range
};

struct SelectionProgress {
  SelectionStage stage = SelectionStage::idle;
  CrossHair cross;  // meaningful while tracking (and after, until the next selection)
};
extern SelectionProgress selection_progress;

// The cross-hair as a selection starts for the view in view_state: the grid of
// its display mode, the lines at its centre (height / 2, width / 2).
CrossHair centred_cross_hair();

// What each arrow key does: moves one line by one step of the grid.
struct CrossMove {
  uint8_t key;
  bool vertical;  // moves the vertical line (the column); else the horizontal one (the row)
  int delta;
};
extern const CrossMove cross_moves[4];

// A line's position after a move: `moved` held within 0 .. last.
int16_t held_within(int moved, int16_t last);

// The cross-hair after one key: an arrow moves its line; any other key leaves it.
CrossHair cross_hair_after(CrossHair cross, uint8_t code);

// The point under the crossing before it is stored: the renderer's own
// mapping of the grid position (in mode 21 half a step per dot), in the
// expression order and precision of this build. Storing each value to single
// precision gives exactly the centre that End takes.
struct PlanePoint {
  WideReal horizontal;  // cr (Mandelbrot) or zr (Julia)
  WideReal vertical;    // ci (Mandelbrot) or zi (Julia)
};
PlanePoint point_under_crossing(const CrossHair& cross);

// Whether the key moves the cross-hair (one of the four arrows).
bool moves_cross_hair(uint8_t code);
