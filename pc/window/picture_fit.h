// Where the PC's screen goes in the window: the monitor's 4:3 shape, as large as
// the window allows, at a whole number of window pixels per screen pixel when
// that nearly fills the window, smoothly scaled otherwise.
#pragma once

#include <optional>

struct Size {
  int w = 0, h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
  int x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct PictureFit {
  Rect rect;            // in window pixels; empty when the window has no room
  bool smooth = false;  // false: each screen pixel is a whole block of window pixels
  // With smooth scaling, the screen is first enlarged by these whole factors
  // (sharp blocks) and only the rest is interpolated, so edges stay crisp.
  int prescale_x = 1, prescale_y = 1;
};

// A whole-number scale is kept only when it fills at least this share of the
// width the smooth 4:3 picture would have.
inline constexpr double integer_fill_share = 0.9;

// The place of a screen of `screen` pixels in a window of `window` pixels.
PictureFit fit_picture(Size screen, Size window);

// The window's first size on a desktop whose usable area is `usable`, with
// `frame` (the part of the window manager's frame that must fit too) beside
// the window: the largest whole multiple of
// 640 x 480 that fits, or the largest 4:3 size there if even 640 x 480 does not.
Size initial_window_size(Size usable, Size frame = {});

// The screen pixel shown at window pixel `at` by fit_picture(screen, window);
// nothing outside the picture (the bars beside it, or no room at all).
std::optional<Point> frame_position(Size screen, Size window, Point at);
