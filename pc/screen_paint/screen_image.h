// A monitor frame turned into 32-bit pixels (0x00RRGGBB) for the window and
// the page. The frame is a copy (see pc/monitor_frame.h), so drawing can happen
// on the window's own thread, away from the PC.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/monitor_frame.h"
#include "pc/rgb.h"

class BitmapFont;

struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
  void resize(int w, int h) {
    width = w, height = h;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  }
};

inline constexpr uint32_t pixel_of(Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// The glyph of `font` that shows the code page 437 character `code`.
int text_screen_glyph(const BitmapFont& font, uint8_t code);
// The text screen in light grey on black, 80 x 25 glyphs of the font, with the
// cursor (an underline on the glyph's 14th and 15th of 16 lines) when `cursor_on`.
void draw_text_screen(const MonitorFrame& frame, const BitmapFont& font, bool cursor_on, PixelImage& image);
// A graphics or Hercules picture in the colours of its palette.
void draw_picture(const IndexedFrame& picture, PixelImage& image);
