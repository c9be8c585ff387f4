// What the PC's monitor shows, captured from the PC and turned into 32-bit
// pixels (0x00RRGGBB) for the window. Capturing copies only the state of the
// screen now shown; drawing the pixels can then happen away from the PC.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/console.h"
#include "pc/hercules_adapter.h"
#include "pc/monitor.h"
#include "pc/rgb.h"

class BitmapFont;

struct ScreenCapture {
  Shown shown = Shown::text;
  // Text screen: the cells (code page 437) and the cursor.
  std::array<char, Console::rows * Console::cols> cells{};
  int cursor_row = 0, cursor_col = 0;
  // Graphics: the frame's colour indices and the colours they show.
  int width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::array<Rgb, 16> palette{};
  // Hercules: the card itself (memory and registers); decoded when drawn.
  HerculesAdapter hercules;
};

// Copies what `monitor` shows now into `capture`, reusing its storage.
void capture_screen(const Monitor& monitor, ScreenCapture& capture);

struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
  void resize(int w, int h) {
    width = w, height = h;
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  }
};

inline constexpr uint32_t pixel_of(Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// The text screen in light grey on black, 80 x 25 glyphs of the font, with the
// cursor (an underline on the glyph's 14th and 15th of 16 lines) when `cursor_on`.
void draw_text_screen(const ScreenCapture& capture, const BitmapFont& font, bool cursor_on, PixelImage& image);
// The graphics frame in the colours of its palette.
void draw_graphics(const ScreenCapture& capture, PixelImage& image);
// The Hercules frame: lit dots in the phosphor's colour, dark dots black.
// `scratch` holds the decoded dots between calls.
void draw_hercules(const ScreenCapture& capture, Rgb phosphor, MonoFrame& scratch, PixelImage& image);
