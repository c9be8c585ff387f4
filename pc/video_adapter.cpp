#include "pc/video_adapter.h"

#include <algorithm>

namespace {

struct ModeGeometry {
  int mode, width, height;
};

// The graphics modes the adapter has.
constexpr ModeGeometry mode_geometry[] = {
    {4, 320, 200},   // CGA, 4 colours
    {13, 320, 200},  // EGA, 16 colours
    {14, 640, 200},  // EGA, 16 colours
    {16, 640, 350},  // EGA, 16 colours
    {18, 640, 480},  // VGA, 16 colours
};

// The default sixteen colours of EGA and VGA.
constexpr Rgb default_palette[16] = {
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // light grey
    {0x55, 0x55, 0x55},  // dark grey
    {0x55, 0x55, 0xFF},  // light blue
    {0x55, 0xFF, 0x55},  // light green
    {0x55, 0xFF, 0xFF},  // light cyan
    {0xFF, 0x55, 0x55},  // light red
    {0xFF, 0x55, 0xFF},  // light magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // white
};

// The CGA colour sets of mode 4: colours 1, 2, 3 (colour 0 is black).
constexpr Rgb cga_sets[4][3] = {
    {{0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xAA, 0x55, 0x00}},  // 0: green, red, brown
    {{0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0xAA}, {0xAA, 0xAA, 0xAA}},  // 1: cyan, magenta, light grey
    {{0x55, 0xFF, 0x55}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0x55}},  // 2: light green, light red, yellow
    {{0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}},  // 3: light cyan, light magenta, white
};
constexpr int cga_set_after_mode_change = 3;

// A 6-bit DAC component as 8 bits, rounded.
uint8_t dac_to_8bit(uint32_t c) { return static_cast<uint8_t>((c * 255 + 31) / 63); }

}  // namespace

VideoAdapter::VideoAdapter() { set_mode(text_mode); }

bool VideoAdapter::set_mode(int mode) {
  const ModeGeometry* geometry = nullptr;
  for (const auto& g : mode_geometry) {
    if (g.mode == mode) geometry = &g;
  }
  if (mode != text_mode && geometry == nullptr) return false;
  mode_ = mode;
  width_ = geometry ? geometry->width : 0;
  height_ = geometry ? geometry->height : 0;
  frame_.assign(static_cast<size_t>(width_) * height_, ColourIndex{0});
  std::copy(std::begin(default_palette), std::end(default_palette), palette_.begin());
  if (mode_ == 4) select_cga_palette(cga_set_after_mode_change);
  colour_ = highest_colour();
  ++changes_;
  return true;
}

bool VideoAdapter::remap_palette(int entry, int32_t colour) {
  const auto bits = static_cast<uint32_t>(colour);
  const uint32_t red = bits & 0xFF, green = (bits >> 8) & 0xFF, blue = (bits >> 16) & 0xFF;
  if (mode_ != 18 || entry < 0 || entry > 15 || (bits >> 24) != 0 || red > 63 || green > 63 || blue > 63) {
    return false;
  }
  palette_[entry] = {dac_to_8bit(red), dac_to_8bit(green), dac_to_8bit(blue)};
  ++changes_;
  return true;
}

bool VideoAdapter::select_cga_palette(int palette) {
  if (mode_ != 4 || palette < 0 || palette > 3) return false;
  palette_[0] = default_palette[0];
  std::copy(std::begin(cga_sets[palette]), std::end(cga_sets[palette]), palette_.begin() + 1);
  ++changes_;
  return true;
}

Rgb VideoAdapter::shown_colour(int index) const {
  if (index < 0 || index >= palette_size()) return {0, 0, 0};
  return palette_[index];
}
