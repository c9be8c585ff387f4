/*
 * Paints a monitor frame into the caller's image. A text cell's byte becomes a glyph number whose
 * dots choose between two fixed colours; a picture's pixel is looked up in a table built from the
 * palette. Both ways resize the image first, so it can be reused for frames of different sizes.
 */
#include "pc/screen_paint/screen_image.h"

#include <algorithm>
#include <array>

#include "pc/screen_paint/bitmap_font.h"
#include "pc/screen_paint/cp437.h"

namespace {

constexpr uint32_t text_foreground = 0xAAAAAA;  // the PC's light grey on black
constexpr uint32_t text_background = 0x000000;

// The cursor's lines within a 16-line glyph, scaled for other heights.
int cursor_first_line(int height) { return height * 13 / 16; }
int cursor_last_line(int height) { return height * 14 / 16; }

}  // namespace

int text_screen_glyph(const BitmapFont& font, uint8_t code) {
  // A font without a Unicode table is laid out in the PC's own order.
  return font.has_unicode_table() ? font.glyph_for(cp437_to_unicode[code])
                                  : std::min<int>(code, font.glyph_count() - 1);
}

void draw_text_screen(const MonitorFrame& frame, const BitmapFont& font, bool cursor_on, PixelImage& image) {
  const int gw = font.width(), gh = font.height();
  image.resize(Console::cols * gw, Console::rows * gh);
  for (int row = 0; row < Console::rows; ++row) {
    for (int col = 0; col < Console::cols; ++col) {
      int glyph = text_screen_glyph(font, static_cast<uint8_t>(frame.cells[size_t(row * Console::cols + col)]));
      bool cursor_here = cursor_on && row == frame.cursor_row && col == frame.cursor_col;
      for (int y = 0; y < gh; ++y) {
        bool cursor_line = cursor_here && y >= cursor_first_line(gh) && y <= cursor_last_line(gh);
        // With an 8 x 16 font, row 1, column 2 and y 3 start at 19 * 640 + 16 = 12176.
        uint32_t* out = &image.pixels[size_t(row * gh + y) * size_t(image.width) + size_t(col * gw)];
        for (int x = 0; x < gw; ++x)
          out[x] = cursor_line || font.dot(glyph, x, y) ? text_foreground : text_background;
      }
    }
  }
}

void draw_picture(const IndexedFrame& picture, PixelImage& image) {
  image.resize(picture.width, picture.height);
  std::array<uint32_t, 256> colour;
  for (size_t i = 0; i < colour.size(); ++i) colour[i] = pixel_of(picture.palette[i]);
  // The table covers every byte value, so no index needs a check, but the picture must not hold
  // more than width x height pixels.
  std::transform(picture.pixels.begin(), picture.pixels.end(), image.pixels.begin(),
                 [&](uint8_t index) { return colour[index]; });
}
