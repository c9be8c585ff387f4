/*
 * Copies what the monitor shows into a ScreenCapture, then paints pixels from that copy without
 * going back to the monitor. A capture fills only the fields of the mode shown, so the caller
 * picks the drawing function by `shown`; the other fields keep whatever an earlier capture left.
 * Each drawing function sizes the image itself before writing to it.
 */
#include "pc/window/screen_image.h"

#include <algorithm>

#include "pc/window/bitmap_font.h"
#include "pc/window/cp437.h"

namespace {

constexpr uint32_t text_foreground = 0xAAAAAA;  // the PC's light grey on black
constexpr uint32_t text_background = 0x000000;

// The cursor's lines within a 16-line glyph, scaled for other heights.
int cursor_first_line(int height) { return height * 13 / 16; }
int cursor_last_line(int height) { return height * 14 / 16; }

// The cast keeps codes above 127 from becoming negative table indices. Without a Unicode table, a
// code past the font's end takes its last glyph.
int glyph_of(const BitmapFont& font, char cell) {
  auto code = static_cast<uint8_t>(cell);
  // A font without a Unicode table is laid out in the PC's own order.
  return font.has_unicode_table() ? font.glyph_for(cp437_to_unicode[code])
                                  : std::min<int>(code, font.glyph_count() - 1);
}

}  // namespace

void capture_screen(const Monitor& monitor, ScreenCapture& capture) {
  capture.shown = monitor.shown();
  switch (capture.shown) {
    case Shown::text:
      for (int row = 0; row < Console::rows; ++row) {
        std::string_view text = monitor.console().row_text(row);
        std::copy(text.begin(), text.end(), capture.cells.begin() + row * Console::cols);
      }
      capture.cursor_row = monitor.console().cursor_row();
      capture.cursor_col = monitor.console().cursor_col();
      break;
    case Shown::graphics: {
      capture.width = monitor.video().width();
      capture.height = monitor.video().height();
      const uint8_t* pixels = monitor.video().pixels();
      // Sizes the copy to exactly width × height, which draw_graphics relies on when it fills an
      // image of that size.
      capture.indices.assign(pixels, pixels + size_t(capture.width) * size_t(capture.height));
      for (int i = 0; i < 16; ++i) capture.palette[size_t(i)] = monitor.video().shown_colour(i);
      break;
    }
    case Shown::hercules:
      capture.hercules = monitor.hercules();
      // Clears the log of the captured copy, after the assignment that would otherwise bring it
      // back.
      capture.hercules.clear_port_log();
      break;
  }
}

void draw_text_screen(const ScreenCapture& capture, const BitmapFont& font, bool cursor_on, PixelImage& image) {
  const int gw = font.width(), gh = font.height();
  image.resize(Console::cols * gw, Console::rows * gh);
  for (int row = 0; row < Console::rows; ++row) {
    for (int col = 0; col < Console::cols; ++col) {
      int glyph = glyph_of(font, capture.cells[size_t(row * Console::cols + col)]);
      bool cursor_here = cursor_on && row == capture.cursor_row && col == capture.cursor_col;
      for (int y = 0; y < gh; ++y) {
        bool cursor_line = cursor_here && y >= cursor_first_line(gh) && y <= cursor_last_line(gh);
        uint32_t* out = &image.pixels[size_t(row * gh + y) * size_t(image.width) + size_t(col * gw)];
        for (int x = 0; x < gw; ++x)
          out[x] = cursor_line || font.dot(glyph, x, y) ? text_foreground : text_background;
      }
    }
  }
}

void draw_graphics(const ScreenCapture& capture, PixelImage& image) {
  image.resize(capture.width, capture.height);
  std::array<uint32_t, 256> colour{};  // indices above 15 cannot be set; black if they were
  for (size_t i = 0; i < capture.palette.size(); ++i) colour[i] = pixel_of(capture.palette[i]);
  std::transform(capture.indices.begin(), capture.indices.end(), image.pixels.begin(),
                 [&](uint8_t index) { return colour[index]; });
}

// Decoding comes first because it sets the size the image takes. `scratch` is the caller's, so its
// storage can serve again for the next frame. Any nonzero dot is drawn lit.
void draw_hercules(const ScreenCapture& capture, Rgb phosphor, MonoFrame& scratch, PixelImage& image) {
  capture.hercules.decode(scratch);
  image.resize(scratch.width, scratch.height);
  const uint32_t lit = pixel_of(phosphor);
  std::transform(scratch.dots.begin(), scratch.dots.end(), image.pixels.begin(),
                 [&](uint8_t dot) { return dot ? lit : 0u; });
}
