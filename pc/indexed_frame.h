// A picture of colour indices with the colours they show: the monitor's
// graphics frame, and the scaled pictures the terminal draws from it. Every
// index has a colour (256 entries), so a lookup never leaves the palette.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/rgb.h"

struct IndexedFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width x height, row by row
  std::array<Rgb, 256> palette{};

  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t index_at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  Rgb colour_at(int x, int y) const { return palette[index_at(x, y)]; }
};
