#include "pc/terminal/graphics_screen.h"

#include "pc/terminal/kitty_image.h"
#include "pc/terminal/scaler.h"
#include "pc/terminal/sixel.h"

namespace {

void append_cursor_position(std::string& out, int column, int row) {
  out += "\033[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

int cells_for(int pixels, int cell) { return (pixels + cell - 1) / cell; }

}  // namespace

GraphicsScreen::GraphicsScreen(GraphicsChoice choice, int fallback_cell_width, int fallback_cell_height)
    : choice_(choice), fallback_cell_width_(fallback_cell_width), fallback_cell_height_(fallback_cell_height) {}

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
  // A cell holds two pixels one above the other, each as wide as the cell and
  // half as high; cells are about twice as high as wide when not told.
  const double pixel_aspect =
      size_.cell_width > 0 ? 2.0 * size_.cell_width / size_.cell_height : 1.0;
  const PictureSize fit = fit_four_by_three(size_.columns, 2 * size_.rows, pixel_aspect);
  const CellPicture cells = cells_from_frame(frame, fit);
  const int column = (size_.columns - cells.columns) / 2;
  const int row = (size_.rows - cells.rows) / 2;
  half_blocks_.draw(cells, column, row, choice_.depth, out);
}

void GraphicsScreen::draw_image(const IndexedFrame& frame, std::string& out) {
  const int cell_width = size_.cell_width > 0 ? size_.cell_width : fallback_cell_width_;
  const int cell_height = size_.cell_height > 0 ? size_.cell_height : fallback_cell_height_;
  // The last row stays free so that an image reaching it cannot scroll the screen.
  const PictureSize fit =
      fit_four_by_three(size_.columns * cell_width, (size_.rows - 1) * cell_height, 1.0);
  IndexedFrame image = resample(frame, fit);
  if (image.empty()) return;
  if (image_shown_ && image.pixels == last_image_.pixels && image.palette == last_image_.palette) return;
  const int column = (size_.columns - cells_for(image.width, cell_width)) / 2;
  const int row = (size_.rows - 1 - cells_for(image.height, cell_height)) / 2;
  append_cursor_position(out, column < 0 ? 0 : column, row < 0 ? 0 : row);
  if (choice_.kind == GraphicsKind::sixel) {
    encode_sixel(image, out);
  } else {
    encode_kitty_image(image, out);
  }
  last_image_ = std::move(image);
  image_shown_ = true;
}
