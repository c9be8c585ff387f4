// The cross-hair selection: after a picture, a horizontal and a vertical line
// inverted over it pick a new centre with the arrow keys; End accepts it.
#pragma once

#include <cstdint>

// Shows the cross-hair at the centre of the picture, moves the line of each
// arrow key by one step of its grid (the pixels; in mode 21 the adapter's 720 x
// 348 dots), held within the grid, until End. Then re-centres the view on the
// point under the cross-hair with the renderer's own mapping (in mode 21 with
// half a step per dot), switches to text mode, prints the four parameters, reads
// a new range and returns with the text screen cleared.
void select_new_centre();

// Invert one row / one column of the cross-hair grid. Below mode 20 each pixel's
// colour index is XORed with xor_mask through the platform; in modes 20 and 21
// the argument is a scan line / dot column, inverted in display memory (all 720
// dots / all 348 scan lines). Each is its own inverse.
void toggle_horizontal_line(int16_t row);
void toggle_vertical_line(int16_t column);
