#include "pc/terminal/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The source index for each of `target` indices over `source` ones: the line
// nearest the centre of the covered range if it holds one, else the centre.
std::vector<int> sample_map(int target, int source, const std::vector<bool>& lines) {
  std::vector<int> map(target);
  for (int i = 0; i < target; ++i) {
    const int64_t from = (static_cast<int64_t>(i) * source + target - 1) / target;
    const int64_t to = (static_cast<int64_t>(i + 1) * source + target - 1) / target;
    const int centre = static_cast<int>((static_cast<int64_t>(2 * i + 1) * source) / (2 * static_cast<int64_t>(target)));
    int chosen = centre;
    bool on_line = false;
    for (int64_t s = from; s < to; ++s) {
      if (lines[s] && (!on_line || std::abs(s - centre) < std::abs(chosen - centre))) {
        chosen = static_cast<int>(s);
        on_line = true;
      }
    }
    map[i] = chosen;
  }
  return map;
}

}  // namespace

namespace {

// A line is judged on about this many of its pixels, spread along it, which
// is plenty for a line across the frame and keeps the look cheap.
constexpr int pixels_judged = 96;

int judging_stride(int length) { return length > pixels_judged ? length / pixels_judged : 1; }

// Rows are compared with the rows above and below.
std::vector<bool> line_rows(const IndexedFrame& frame) {
  const int w = frame.width, h = frame.height;
  std::vector<bool> lines(h, false);
  for (int y = 0; y < h; ++y) {
    const uint8_t* here = &frame.pixels[static_cast<size_t>(y) * w];
    const uint8_t* above = y > 0 ? here - w : here + w;  // an edge row has one neighbour: used twice
    const uint8_t* below = y < h - 1 ? here + w : here - w;
    const int stride = judging_stride(w);
    int differing = 0, judged = 0;
    for (int x = 0; x < w; x += stride, ++judged) differing += (here[x] != above[x]) & (here[x] != below[x]);
    lines[y] = 4 * differing >= 3 * judged;
  }
  return lines;
}

// Columns are counted row by row, so that memory is read in order.
std::vector<bool> line_columns(const IndexedFrame& frame) {
  const int w = frame.width, h = frame.height;
  std::vector<int> differing(w, 0);
  const int stride = judging_stride(h);
  int judged = 0;
  for (int y = 0; y < h; y += stride, ++judged) {
    const uint8_t* p = &frame.pixels[static_cast<size_t>(y) * w];
    differing[0] += p[0] != p[1];
    for (int x = 1; x < w - 1; ++x) differing[x] += (p[x] != p[x - 1]) & (p[x] != p[x + 1]);
    differing[w - 1] += p[w - 1] != p[w - 2];
  }
  std::vector<bool> lines(w, false);
  for (int x = 0; x < w; ++x) lines[x] = 4 * differing[x] >= 3 * judged;
  return lines;
}

}  // namespace

std::vector<bool> frame_lines(const IndexedFrame& frame, bool by_rows) {
  const int count = by_rows ? frame.height : frame.width;
  if (frame.empty() || count < 2) return std::vector<bool>(count > 0 ? count : 0, false);
  return by_rows ? line_rows(frame) : line_columns(frame);
}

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
  const std::vector<int> columns = sample_map(size.width, frame.width, frame_lines(frame, false));
  const std::vector<int> rows = sample_map(size.height, frame.height, frame_lines(frame, true));
  for (int y = 0; y < size.height; ++y) {
    const int sy = rows[y];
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
