// A click or a wheel step on the picture, at a position of the monitor's
// frame: a pixel of the graphics mode, or a dot of the Hercules frame
// (720 x 348). `take` is the second click of a double click: take the point,
// as End does. A wheel step asks to zoom there: up (away from the user) in,
// down out; `take` means nothing with it.
#pragma once

#include <cstdint>

enum class WheelStep : uint8_t { none, up, down };

struct PointerClick {
  int x = 0, y = 0;
  bool take = false;
  WheelStep wheel = WheelStep::none;  // none: a click
  friend bool operator==(const PointerClick&, const PointerClick&) = default;
};
