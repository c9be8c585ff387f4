#include "pc/terminal/graphics_screen.h"

#include <algorithm>
#include <cstdint>

#include "pc/terminal/kitty_image.h"
#include "pc/terminal/sixel.h"

namespace {

int cells_for(int pixels, int cell) { return (pixels + cell - 1) / cell; }

// `cells` x `cell` pixels, at most `cap`; sizes are multiplied in 64 bits.
int room_in_pixels(int cells, int cell, int cap) {
  return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(cells) * cell, cap));
}

// The source pixel under the centre of picture pixel `at` of `target` (as the
// resampling takes it where no line is near).
int source_under(int64_t at, int64_t target, int64_t source) {
  return static_cast<int>(std::min((2 * at + 1) * source / (2 * target), source - 1));
}

// The picture pixel under the centre of cell `cell` (0-based from the
// picture's first) of `per_cell` pixels; -1 outside a picture of `size` pixels.
int64_t picture_pixel_of_cell(int64_t cell, int per_cell, int size) {
  if (cell < 0 || cell * per_cell >= size) return -1;
  return std::min<int64_t>(cell * per_cell + per_cell / 2, size - 1);
}

}  // namespace

std::optional<FramePosition> frame_position_of_cell(const PicturePlacement& p, int column, int row) {
  if (p.width < 1 || p.height < 1 || p.frame_width < 1 || p.frame_height < 1) return std::nullopt;
  const int64_t px = picture_pixel_of_cell(int64_t{column} - p.column, p.cell_width, p.width);
  const int64_t py = picture_pixel_of_cell(int64_t{row} - p.row, p.cell_height, p.height);
  if (px < 0 || py < 0) return std::nullopt;
  return FramePosition{source_under(px, p.width, p.frame_width), source_under(py, p.height, p.frame_height)};
}

GraphicsScreen::GraphicsScreen(GraphicsChoice choice, int fallback_cell_width, int fallback_cell_height,
                               PictureSize largest_sixel)
    : choice_(choice),
      fallback_cell_width_(fallback_cell_width),
      fallback_cell_height_(fallback_cell_height),
      largest_sixel_(largest_sixel) {}

void GraphicsScreen::set_size(const TerminalSize& size) {
  size_ = size;
  forget();
}

void GraphicsScreen::forget() {
  half_blocks_.forget();
  image_shown_ = false;
}

void GraphicsScreen::draw(const IndexedFrame& frame, std::string& out) {
  if (frame.empty()) return;
  if (choice_.kind == GraphicsKind::half_blocks) {
    draw_half_blocks(frame, out);
  } else {
    draw_image(frame, out);
  }
}

void GraphicsScreen::draw_half_blocks(const IndexedFrame& frame, std::string& out) {
  if (choice_.depth == ColourDepth::indexed_256 && frame.palette != indexed_palette_) {
    // Other colours may now share the indices drawn: every cell is sent again.
    indexed_palette_ = frame.palette;
    indexed_ = Colours256(indexed_palette_);
    half_blocks_.forget();
  }
  // A cell holds two pixels one above the other, each as wide as the cell and
  // half as high; cells are about twice as high as wide when not told.
  const double pixel_aspect =
      size_.cell_width > 0 ? 2.0 * size_.cell_width / size_.cell_height : 1.0;
  const int rows = std::max(picture_rows(), 1);
  const PictureSize fit = fit_four_by_three(std::min(size_.columns, largest_half_block_columns),
                                            2 * std::min(rows, largest_half_block_rows), pixel_aspect);
  const CellPicture cells = cells_from_frame(frame, fit);
  if (cells.columns == 0) return;
  const int column = (size_.columns - cells.columns) / 2;
  const int row = (rows - cells.rows) / 2;
  half_blocks_.draw(cells, column, row, choice_.depth, out, indexed_);
  placement_ = PicturePlacement{column, row, fit.width, fit.height, 1, 2, frame.width, frame.height};
}

void GraphicsScreen::draw_image(const IndexedFrame& frame, std::string& out) {
  const int cell_width = size_.cell_width > 0 ? size_.cell_width : fallback_cell_width_;
  const int cell_height = size_.cell_height > 0 ? size_.cell_height : fallback_cell_height_;
  int room_width = room_in_pixels(size_.columns, cell_width, largest_image_width);
  int room_height = room_in_pixels(picture_rows(), cell_height, largest_image_height);
  if (choice_.kind == GraphicsKind::sixel && largest_sixel_.width > 0 && largest_sixel_.height > 0) {
    // A terminal drops a larger image whole (xterm shows nothing of it).
    room_width = std::min(room_width, largest_sixel_.width);
    room_height = std::min(room_height, largest_sixel_.height);
  }
  const PictureSize fit = fit_four_by_three(room_width, room_height, 1.0);
  IndexedFrame image = resample(frame, fit);
  if (image.empty()) return;
  const int column = std::max(0, (size_.columns - cells_for(image.width, cell_width)) / 2);
  const int row = std::max(0, (picture_rows() - cells_for(image.height, cell_height)) / 2);
  placement_ = PicturePlacement{column, row, image.width, image.height, cell_width, cell_height,
                                frame.width, frame.height};
  if (image_shown_ && image.pixels == last_image_.pixels && image.palette == last_image_.palette) return;
  append_cursor_position(out, column, row);
  if (choice_.kind == GraphicsKind::sixel) {
    encode_sixel(image, out);
  } else {
    encode_kitty_image(image, out);
  }
  last_image_ = std::move(image);
  image_shown_ = true;
}
