// A click on the picture, at a position of the monitor's frame: a pixel of the
// graphics mode, or a dot of the Hercules frame (720 x 348). `take` is the
// second click of a double click: take the point, as End does.
#pragma once

struct PointerClick {
  int x = 0, y = 0;
  bool take = false;
  friend bool operator==(const PointerClick&, const PointerClick&) = default;
};
