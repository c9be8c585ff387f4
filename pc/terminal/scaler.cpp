#include "pc/terminal/scaler.h"

#include <algorithm>
#include <cmath>

namespace {

// Source coordinate under the centre of target coordinate `i` of `target`.
int source_at(int i, int target, int source) {
  return static_cast<int>((static_cast<int64_t>(2 * i + 1) * source) / (2 * static_cast<int64_t>(target)));
}

}  // namespace

PictureSize fit_four_by_three(int max_width, int max_height, double unit_aspect) {
  if (max_width < 1 || max_height < 1 || !(unit_aspect > 0)) return {};
  // Height in units of a picture `w` units wide: w * aspect / h = 4 / 3.
  int width = max_width;
  int height = static_cast<int>(std::lround(width * unit_aspect * 3.0 / 4.0));
  if (height > max_height) {
    height = max_height;
    width = static_cast<int>(std::lround(height * 4.0 / (3.0 * unit_aspect)));
  }
  return {std::clamp(width, 1, max_width), std::clamp(height, 1, max_height)};
}

IndexedFrame resample(const IndexedFrame& frame, PictureSize size) {
  IndexedFrame out;
  out.palette = frame.palette;
  if (frame.empty() || size.width < 1 || size.height < 1) return out;
  out.width = size.width;
  out.height = size.height;
  out.pixels.resize(static_cast<size_t>(size.width) * size.height);
  std::vector<int> columns(size.width);
  for (int x = 0; x < size.width; ++x) columns[x] = source_at(x, size.width, frame.width);
  for (int y = 0; y < size.height; ++y) {
    const int sy = source_at(y, size.height, frame.height);
    for (int x = 0; x < size.width; ++x)
      out.pixels[static_cast<size_t>(y) * size.width + x] = frame.index_at(columns[x], sy);
  }
  return out;
}

CellPicture cells_from_frame(const IndexedFrame& frame, PictureSize size) {
  const IndexedFrame small = resample(frame, size);
  CellPicture cells;
  if (small.empty()) return cells;
  cells.columns = small.width;
  cells.rows = (small.height + 1) / 2;
  cells.last_row_has_lower = small.height % 2 == 0;
  const size_t count = static_cast<size_t>(cells.columns) * cells.rows;
  cells.upper.resize(count);
  cells.lower.resize(count);
  for (int row = 0; row < cells.rows; ++row) {
    for (int x = 0; x < cells.columns; ++x) {
      const size_t at = static_cast<size_t>(row) * cells.columns + x;
      cells.upper[at] = small.colour_at(x, 2 * row);
      cells.lower[at] = cells.has_lower(row) ? small.colour_at(x, 2 * row + 1) : Rgb{0, 0, 0};
    }
  }
  return cells;
}
