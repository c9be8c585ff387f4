// The EGA/VGA adapter as the BIOS and the graphics library drive it: the start-up
// text mode (-1) and the graphics modes 4, 13, 14, 16 and 18, a frame of colour
// indices at the mode's own size, the current colour and the palette.
// Presentations read the frame through the Monitor and look again when changes()
// has moved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/rgb.h"

inline constexpr int text_mode = -1;

class VideoAdapter {
 public:
  VideoAdapter();

  // -1 returns to the text mode; 4, 13, 14, 16, 18 switch to that mode with the
  // frame cleared to 0 and the mode's default palette. Any other number is not a
  // mode this adapter has: nothing changes and false is returned.
  bool set_mode(int mode);
  int mode() const { return mode_; }
  bool in_graphics() const { return mode_ != text_mode; }
  int width() const { return width_; }    // 0 in the text mode
  int height() const { return height_; }  // 0 in the text mode
  // width() x height() colour indices, row by row
  const uint8_t* pixels() const { return reinterpret_cast<const uint8_t*>(frame_.data()); }

  // Highest colour index of the mode: 3 in mode 4, else 15.
  int highest_colour() const { return mode_ == 4 ? 3 : 15; }
  // Number of palette entries the mode uses (4 in mode 4, else 16).
  int palette_size() const { return highest_colour() + 1; }
  // An index above the highest, or a negative one, acts as the highest.
  void set_colour(int colour) {
    const int highest = highest_colour();
    colour_ = (colour < 0 || colour > highest) ? highest : colour;
  }
  int colour() const { return colour_; }

  // Paints (x, y) in the current colour; positions off the screen are ignored.
  // Called once per point while drawing. The frame holds ColourIndex, not a
  // character type, so that its stores alias nothing else and a caller's loop
  // keeps the adapter's members in registers.
  void set_pixel(int x, int y) {
    const int width = width_;
    if (x < 0 || y < 0 || x >= width || y >= height_) return;
    ++changes_;
    frame_[static_cast<size_t>(y) * width + x] = static_cast<ColourIndex>(colour_);
  }
  // The colour index at (x, y); 0 off the screen.
  int get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return static_cast<int>(frame_[static_cast<size_t>(y) * width_ + x]);
  }

  // Mode 18 only: entry 0..15 takes the colour 0x00BBGGRR (6-bit components) at
  // once. An entry outside 0..15, a component above 63 or a non-zero top byte
  // leaves the palette unchanged; returns whether it changed.
  bool remap_palette(int entry, int32_t colour);
  // Mode 4 only: CGA colour set 0..3 for colours 1..3 (set 3 after the mode change,
  // set 2 light green, light red, yellow). Other sets are ignored.
  bool select_cga_palette(int palette);

  // The colour shown for a colour index of the mode (black outside the palette).
  Rgb shown_colour(int index) const;

  // Counts every change to the frame, the mode or the palette.
  uint64_t changes() const { return changes_; }

 private:

  int mode_ = text_mode;
  int width_ = 0;
  int height_ = 0;
  int colour_ = 15;
  enum class ColourIndex : uint8_t {};
  std::vector<ColourIndex> frame_;
  std::array<Rgb, 16> palette_{};
  uint64_t changes_ = 0;
};
