#include "pc/window/picture_fit.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The largest 4:3 size within `room`.
Size largest_four_by_three(Size room) {
  int h = std::min(room.h, room.w * 3 / 4);
  return {h * 4 / 3, h};
}

Rect centred(Size size, Size window) {
  return {(window.w - size.w) / 2, (window.h - size.h) / 2, size.w, size.h};
}

// Whole factors (sx, sy) that show the screen at 4:3 within half a per cent and fit
// the window, the largest such; {0, 0} when there are none.
Size largest_integer_scale(Size screen, Size window) {
  for (int sy = window.h / screen.h; sy >= 1; --sy) {
    long target = 4L * sy * screen.h;  // 3 × the 4:3 width
    long sx = (target + 3L * screen.w / 2) / (3L * screen.w);
    if (sx < 1 || sx * screen.w > window.w) continue;
    if (std::labs(3L * sx * screen.w - target) * 200 <= target) return {int(sx), sy};
  }
  return {0, 0};
}

}  // namespace

PictureFit fit_picture(Size screen, Size window) {
  PictureFit fit;
  if (screen.w <= 0 || screen.h <= 0 || window.w <= 0 || window.h <= 0) return fit;
  Size smooth = largest_four_by_three(window);
  Size scale = largest_integer_scale(screen, window);
  if (scale.w > 0 && scale.w * screen.w >= integer_fill_share * smooth.w) {
    fit.rect = centred({scale.w * screen.w, scale.h * screen.h}, window);
    return fit;
  }
  fit.rect = centred(smooth, window);
  fit.smooth = true;
  fit.prescale_x = std::max(1, smooth.w / screen.w);
  fit.prescale_y = std::max(1, smooth.h / screen.h);
  return fit;
}

Size initial_window_size(Size usable, Size frame) {
  Size room{usable.w - frame.w, usable.h - frame.h};
  int k = std::min(room.w / 640, room.h / 480);
  if (k >= 1) return {640 * k, 480 * k};
  Size fit = largest_four_by_three(room);
  return {std::max(fit.w, 64), std::max(fit.h, 48)};
}

std::optional<Point> frame_position(Size screen, Size window, Point at) {
  Rect place = fit_picture(screen, window).rect;
  if (place.w <= 0 || place.h <= 0) return std::nullopt;
  if (at.x < place.x || at.y < place.y || at.x >= place.x + place.w || at.y >= place.y + place.h)
    return std::nullopt;
  // The screen pixel under the centre of the window pixel.
  auto along = [](int from_edge, int length, int pixels) {
    return int((2L * from_edge + 1) * pixels / (2L * length));
  };
  return Point{along(at.x - place.x, place.w, screen.w), along(at.y - place.y, place.h, screen.h)};
}
