// Fitting the PC monitor's 4:3 picture into the terminal and resampling the
// frame to the size that fits. Resampling takes, for each target pixel, one
// source pixel of the area it covers, so colours stay exact: the pixel under
// its centre, or, where the area holds a row or column that forms a line
// across the frame (the cross-hair), a pixel of that line, so that the line
// stays visible however small the picture.
#pragma once

#include <vector>

#include "pc/rgb.h"
#include "pc/indexed_frame.h"

struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The largest picture of 4:3 shape within max_width x max_height units, where a
// unit is `unit_aspect` times as wide as it is high. At least 1 x 1 when the
// room is at least that; 0 x 0 when there is no room.
PictureSize fit_four_by_three(int max_width, int max_height, double unit_aspect);

// `frame` resampled to `size`.
IndexedFrame resample(const IndexedFrame& frame, PictureSize size);

// Which rows (by_rows) or columns of `frame` form a line across it: at least
// three quarters of their pixels differ from the pixels on both sides.
std::vector<bool> frame_lines(const IndexedFrame& frame, bool by_rows);

// A picture in character cells, each showing two pixels one above the other
// (the upper half block). A picture of odd pixel height has no lower pixel in
// its last row of cells.
struct CellPicture {
  int columns = 0;
  int rows = 0;
  bool last_row_has_lower = true;
  std::vector<Rgb> upper;  // columns x rows
  std::vector<Rgb> lower;  // columns x rows; unused where there is no lower pixel

  bool has_lower(int row) const { return row + 1 < rows || last_row_has_lower; }
  friend bool operator==(const CellPicture&, const CellPicture&) = default;
};

// `frame` resampled to `size` pixels and paired into cells.
CellPicture cells_from_frame(const IndexedFrame& frame, PictureSize size);
